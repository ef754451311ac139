#include "benchnotedb.h"

#include "notekey.h"

#include <QProcess>

#include <cstdio>

namespace benchnotedb {

bool MakeNoteDb(const QString& path) {
    if (QProcess::execute(QStringLiteral(MKNOTEDB_PATH), {path}) == 0)
        return true;
    std::fprintf(stderr, "the tool could not make %s\n", qPrintable(path));
    return false;
}

sqlite3* OpenForFilling(const QString& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
            SQLITE_OK &&
        vantor::memo::ApplyNoteKey(db) == SQLITE_OK && Exec(db, "BEGIN"))
        return db;
    std::fprintf(stderr, "%s cannot be opened for filling: %s\n", qPrintable(path),
                 db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return nullptr;
}

bool CommitAndClose(sqlite3* db, bool ok) {
    ok = ok && Exec(db, "COMMIT");
    sqlite3_close(db);
    return ok;
}

bool Exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK)
        std::fprintf(stderr, "%s: %s\n", sql, message ? message : sqlite3_errstr(rc));
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

void BindText(sqlite3_stmt* statement, int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(statement, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
}

} // namespace benchnotedb
