#include "noterepair.h"

#include "notecheck.h"
#include "notecreate.h"
#include "notekey.h"
#include "notesalvage.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

#include <memory>
#include <vector>

namespace vantor::memo {

namespace {

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

Statement prepare(sqlite3* db, const QString& sql) {
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &raw, nullptr);
    return Statement(raw);
}

QString text(sqlite3_stmt* statement, int column) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                             sqlite3_column_bytes(statement, column));
}

// One entry of the damaged file's schema.
struct SchemaEntry {
    QString type;
    QString name;
    QString table;
    QString sql;
};

// The schema as far as it can be read; empty when the file does not open with this key.
std::vector<SchemaEntry> readSchema(sqlite3* db) {
    std::vector<SchemaEntry> entries;
    const auto read =
        SalvageRows(db, QStringLiteral("sqlite_master"),
                    QStringLiteral("type, name, tbl_name, sql"), [&](sqlite3_stmt* s) {
                        entries.push_back({text(s, 1), text(s, 2), text(s, 3), text(s, 4)});
                    });
    if (!read)
        entries.clear();
    return entries;
}

QStringList columnsOf(sqlite3* db, const QString& table) {
    QStringList columns;
    Statement info =
        prepare(db, QStringLiteral("PRAGMA table_info(%1)").arg(QuoteIdentifier(table)));
    while (info && sqlite3_step(info.get()) == SQLITE_ROW)
        columns << text(info.get(), 1);
    return columns;
}

bool exec(sqlite3* db, const QString& sql) {
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Copies the readable rows of one table; returns how many arrived. The table is made in the new
// file from the damaged file's own definition when the new file lacks it.
int copyTable(sqlite3* from, sqlite3* into, const SchemaEntry& table) {
    QStringList target = columnsOf(into, table.name);
    if (target.isEmpty()) {
        if (table.sql.isEmpty() || !exec(into, table.sql))
            return -1;
        target = columnsOf(into, table.name);
    }
    QStringList columns;
    const QStringList source = columnsOf(from, table.name);
    for (const QString& column : target) {
        if (source.contains(column))
            columns << QuoteIdentifier(column);
    }
    if (columns.isEmpty())
        return 0;
    QStringList places;
    for (qsizetype i = 1; i <= columns.size(); ++i)
        places << QStringLiteral("?%1").arg(i);
    Statement insert =
        prepare(into, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(QuoteIdentifier(table.name), columns.join(QLatin1Char(',')),
                               places.join(QLatin1Char(','))));
    if (!insert)
        return -1;
    int copied = 0;
    const auto read =
        SalvageRows(from, table.name, columns.join(QLatin1Char(',')), [&](sqlite3_stmt* row) {
            for (int i = 0; i < columns.size(); ++i)
                sqlite3_bind_value(insert.get(), i + 1, sqlite3_column_value(row, i + 1));
            if (sqlite3_step(insert.get()) == SQLITE_DONE)
                ++copied;
            sqlite3_reset(insert.get());
        });
    return read ? copied : -1;
}

// The damaged file's counters of given ids, so that ids of deleted memos are not handed out
// again.
void carrySequences(sqlite3* from, sqlite3* into) {
    Statement add =
        prepare(into, QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT ?1, ?2"
                                     " WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence"
                                     " WHERE name = ?1)"));
    Statement raise = prepare(
        into, QStringLiteral("UPDATE sqlite_sequence SET seq = ?2 WHERE name = ?1 AND seq < ?2"));
    if (!add || !raise)
        return;
    (void)SalvageRows(from, QStringLiteral("sqlite_sequence"), QStringLiteral("name, seq"),
                      [&](sqlite3_stmt* row) {
                          for (sqlite3_stmt* s : {add.get(), raise.get()}) {
                              sqlite3_bind_value(s, 1, sqlite3_column_value(row, 1));
                              sqlite3_bind_value(s, 2, sqlite3_column_value(row, 2));
                              sqlite3_step(s);
                              sqlite3_reset(s);
                          }
                      });
}

// Moves `from` to `to`, taking its journal along when it has one.
bool moveFile(const QString& from, const QString& to) {
    if (!QFile::rename(from, to))
        return false;
    const QString journal = from + QStringLiteral("-journal");
    if (QFileInfo::exists(journal))
        QFile::rename(journal, to + QStringLiteral("-journal"));
    return true;
}

} // namespace

NoteResult<NoteRepair> RepairNoteDb(const QString& path, const QDateTime& now) {
    if (!QFileInfo::exists(path))
        return NoteError{NoteErrorKind::Open, QStringLiteral("%1 is missing").arg(path)};

    // The damaged file, read-only; a file that is no keyed memo file may be a plain one.
    auto from = OpenForSalvage(path);
    if (!from)
        return from.error();
    std::vector<SchemaEntry> schema = readSchema(from->handle());
    if (schema.empty()) {
        if (auto plain = OpenForSalvage(path, false)) {
            if (std::vector<SchemaEntry> plainSchema = readSchema(plain->handle());
                !plainSchema.empty()) {
                from = std::move(plain);
                schema = std::move(plainSchema);
            }
        }
    }

    const QString fresh =
        path + QStringLiteral(".repair-%1").arg(QCoreApplication::applicationPid());
    QFile::remove(fresh);
    QFile::remove(fresh + QStringLiteral("-journal"));
    QString problem;
    if (!CreateNoteDb(fresh, &problem)) {
        QFile::remove(fresh);
        return NoteError{NoteErrorKind::Storage, problem};
    }

    NoteRepair repair;
    {
        sqlite3* raw = nullptr;
        sqlite3_open_v2(fresh.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        NoteDb into(raw);
        if (!raw || ApplyNoteKey(raw) != SQLITE_OK || !exec(raw, QStringLiteral("BEGIN"))) {
            into = NoteDb(nullptr);
            QFile::remove(fresh);
            return NoteError{NoteErrorKind::Storage, QStringLiteral("cannot write the new file")};
        }
        for (const SchemaEntry& entry : schema) {
            if (entry.type != QLatin1String("table") ||
                entry.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
                continue;
            const int copied = copyTable(from->handle(), raw, entry);
            if (copied >= 0)
                repair.rows.insert(entry.name, copied);
        }
        carrySequences(from->handle(), raw);
        // Indexes, views and triggers of our own tables; the memo table's index is there already.
        for (const SchemaEntry& entry : schema) {
            if (entry.type != QLatin1String("table") && !entry.sql.isEmpty() &&
                repair.rows.contains(entry.table))
                exec(raw, entry.sql);
        }
        if (auto version = prepare(from->handle(), QStringLiteral("PRAGMA user_version"));
            version && sqlite3_step(version.get()) == SQLITE_ROW &&
            sqlite3_column_int(version.get(), 0) > 1)
            exec(raw, QStringLiteral("PRAGMA user_version = %1")
                          .arg(sqlite3_column_int(version.get(), 0)));
        if (!exec(raw, QStringLiteral("COMMIT"))) {
            into = NoteDb(nullptr);
            QFile::remove(fresh);
            QFile::remove(fresh + QStringLiteral("-journal"));
            return NoteError{NoteErrorKind::Storage, QStringLiteral("cannot finish the new file")};
        }
    }
    from = NoteError{NoteErrorKind::Open, QString()}; // closes the damaged file
    repair.memos = repair.rows.value(QStringLiteral("beiwang"));

    // The damaged file steps aside under a name of its own, then the new one takes its place.
    const QString stamp = now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    repair.damagedPath = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(repair.damagedPath); ++n)
        repair.damagedPath = path + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    if (!moveFile(path, repair.damagedPath)) {
        QFile::remove(fresh);
        return NoteError{NoteErrorKind::Storage,
                         QStringLiteral("cannot rename %1 to %2").arg(path, repair.damagedPath)};
    }
    if (!QFile::rename(fresh, path)) {
        moveFile(repair.damagedPath, path);
        QFile::remove(fresh);
        return NoteError{NoteErrorKind::Storage,
                         QStringLiteral("cannot put the new file in place")};
    }
    ForgetNoteDbCheck(path);
    return repair;
}

} // namespace vantor::memo
