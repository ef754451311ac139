#include "benchnotedb.h"

#include <QProcess>

#include <cstdio>

namespace benchnotedb {

namespace {

bool report(const char* what, const vantor::memo::NoteError& error) {
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(error.detail));
    return false;
}

} // namespace

bool MakeNoteDb(const QString& path) {
    if (QProcess::execute(QStringLiteral(MKNOTEDB_PATH), {path}) == 0)
        return true;
    std::fprintf(stderr, "the tool could not make %s\n", qPrintable(path));
    return false;
}

std::optional<Filling> OpenForFilling(const QString& path) {
    using vantor::memo::Transaction;
    auto db = vantor::memo::OpenNoteDb(path);
    if (!db) {
        report(qPrintable(path), db.error());
        return std::nullopt;
    }
    auto transaction = Transaction::Begin(*db, Transaction::Mode::Immediate);
    if (!transaction) {
        report(qPrintable(path), transaction.error());
        return std::nullopt;
    }
    return Filling{std::move(*db), std::move(*transaction)};
}

bool Commit(Filling& filling, bool ok) {
    if (!ok)
        return false;
    const auto committed = filling.transaction.commit();
    return committed || report("COMMIT", committed.error());
}

std::optional<vantor::memo::Statement> Prepare(const Filling& filling, const char* sql) {
    auto statement = vantor::memo::Prepare(filling.db, sql);
    if (!statement) {
        report(sql, statement.error());
        return std::nullopt;
    }
    return std::move(*statement);
}

bool Write(vantor::memo::Statement& statement,
           std::initializer_list<std::variant<QString, qint64>> values) {
    int index = 0;
    for (const auto& value : values) {
        ++index;
        const auto bound =
            std::visit([&](const auto& v) { return statement.bind(index, v); }, value);
        if (!bound)
            return report("bind", bound.error());
    }
    const auto ran = statement.run();
    statement.reset();
    return ran || report("step", ran.error());
}

bool Exec(const Filling& filling, const char* sql) {
    const auto ran = filling.db.exec(sql);
    return ran || report(sql, ran.error());
}

} // namespace benchnotedb
