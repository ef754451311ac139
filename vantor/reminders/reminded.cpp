#include "reminded.h"

#include "notebackup.h"
#include "notesalvage.h"
#include "notesql.h"

#include <sqlite3.h>

namespace vantor::reminders {

namespace {

constexpr char kCreateSql[] = "CREATE TABLE IF NOT EXISTS memo_reminded("
                              "id INTEGER NOT NULL, occurrence TEXT NOT NULL, "
                              "PRIMARY KEY(id, occurrence))";
constexpr char kInsertSql[] = "INSERT OR IGNORE INTO memo_reminded(id, occurrence) VALUES(?1, ?2)";
constexpr char kDropDeletedSql[] =
    "DELETE FROM memo_reminded WHERE id NOT IN (SELECT id FROM beiwang)";
constexpr char kReadSql[] = "SELECT id, occurrence FROM memo_reminded";

// What is left of the table in a damaged file; a table that cannot be read at all (or was
// never made) reads as nothing shown.
ShownSet shownAroundDamage(const QString& path) {
    ShownSet shown;
    auto db = memo::OpenForSalvage(path);
    if (!db)
        return shown;
    (void)memo::SalvageRows(db->handle(), QStringLiteral("memo_reminded"),
                            QStringLiteral("id, occurrence"), [&](sqlite3_stmt* s) {
                                const memo::NoteRow row(s);
                                const auto id = row.integer(1);
                                const auto occurrence = row.text(2);
                                if (id && occurrence)
                                    shown.insert({*id, *occurrence});
                            });
    return shown;
}

} // namespace

QString OccurrenceKey(const QDateTime& dueAt) {
    return dueAt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

memo::NoteResult<ShownSet> ReadShown(const QString& path) {
    return memo::ReadNoteBook<ShownSet>(
        path,
        [](const memo::NoteDb& db) -> memo::NoteResult<ShownSet> {
            auto exists = memo::HasTable(db, QStringLiteral("memo_reminded"));
            if (!exists)
                return exists.error();
            ShownSet shown;
            if (!*exists)
                return shown; // an older file: nothing was shown yet
            auto read = memo::Prepare(db, kReadSql);
            if (!read)
                return read.error();
            for (;;) {
                auto row = read->step();
                if (!row)
                    return row.error();
                if (!*row)
                    return shown;
                shown.insert({read->integer(0).value_or(0), read->text(1).value_or(QString())});
            }
        },
        [&] { return memo::NoteResult<ShownSet>(shownAroundDamage(path)); });
}

memo::NoteResult<void> MarkShown(const QString& path, qint64 id, const QDateTime& dueAt) {
    auto db = memo::OpenNoteBook(path, memo::NoteAccess::Write);
    if (!db)
        return db.error();
    memo::BackUpBeforeWriting(path);
    auto transaction = memo::Transaction::Begin(*db, memo::Transaction::Mode::Immediate);
    if (!transaction)
        return transaction.error();
    if (auto made = db->exec(kCreateSql); !made)
        return made;
    {
        auto insert = memo::Prepare(*db, kInsertSql);
        if (!insert)
            return insert.error();
        if (auto bound = insert->bind(1, id); !bound)
            return bound;
        if (auto bound = insert->bind(2, OccurrenceKey(dueAt)); !bound)
            return bound;
        if (auto inserted = insert->run(); !inserted)
            return inserted;
    }
    if (auto dropped = db->exec(kDropDeletedSql); !dropped)
        return dropped;
    return transaction->commit();
}

} // namespace vantor::reminders
