#include "reminded.h"

#include "notebackup.h"
#include "notecheck.h"

#include <sqlite3.h>

#include <memory>

namespace vantor::reminders {

namespace {

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

memo::NoteError Failure(sqlite3* db, int rc) {
    const QString detail =
        QStringLiteral("SQLite %1: %2").arg(rc).arg(QString::fromUtf8(sqlite3_errmsg(db)));
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
        return {memo::NoteErrorKind::Key, detail};
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return {memo::NoteErrorKind::Busy, detail};
    default:
        return {memo::NoteErrorKind::Storage, detail};
    }
}

constexpr char kCreateSql[] = "CREATE TABLE IF NOT EXISTS memo_reminded("
                              "id INTEGER NOT NULL, occurrence TEXT NOT NULL, "
                              "PRIMARY KEY(id, occurrence))";
constexpr char kInsertSql[] = "INSERT OR IGNORE INTO memo_reminded(id, occurrence) VALUES(?1, ?2)";
constexpr char kDropDeletedSql[] =
    "DELETE FROM memo_reminded WHERE id NOT IN (SELECT id FROM beiwang)";
constexpr char kTableExistsSql[] =
    "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'memo_reminded'";
constexpr char kReadSql[] = "SELECT id, occurrence FROM memo_reminded";

int Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

} // namespace

QString OccurrenceKey(const QDateTime& dueAt) {
    return dueAt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

memo::NoteResult<ShownSet> ReadShown(const QString& path) {
    memo::CheckNoteDbOnce(path);
    auto db = memo::OpenNoteDb(path);
    if (!db)
        return db.error();
    sqlite3* h = db->handle();
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(h, kTableExistsSql, -1, &raw, nullptr);
    Statement exists(raw);
    if (rc != SQLITE_OK || (rc = sqlite3_step(raw)) != SQLITE_ROW)
        return Failure(h, rc);
    ShownSet shown;
    if (sqlite3_column_int(raw, 0) == 0)
        return shown; // an older file: nothing was shown yet
    exists.reset();
    rc = sqlite3_prepare_v2(h, kReadSql, -1, &raw, nullptr);
    Statement read(raw);
    if (rc != SQLITE_OK)
        return Failure(h, rc);
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 1));
        shown.insert(
            {sqlite3_column_int64(raw, 0), QString::fromUtf8(text, sqlite3_column_bytes(raw, 1))});
    }
    if (rc != SQLITE_DONE)
        return Failure(h, rc);
    return shown;
}

memo::NoteResult<void> MarkShown(const QString& path, qint64 id, const QDateTime& dueAt) {
    memo::CheckNoteDbOnce(path);
    auto db = memo::OpenNoteDb(path);
    if (!db)
        return db.error();
    memo::BackUpBeforeWriting(path);
    sqlite3* h = db->handle();
    int rc = Exec(h, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK)
        return Failure(h, rc);
    auto fail = [h](int code) {
        const memo::NoteError error = Failure(h, code);
        Exec(h, "ROLLBACK");
        return error;
    };
    if ((rc = Exec(h, kCreateSql)) != SQLITE_OK)
        return fail(rc);
    sqlite3_stmt* raw = nullptr;
    rc = sqlite3_prepare_v2(h, kInsertSql, -1, &raw, nullptr);
    Statement insert(raw);
    if (rc != SQLITE_OK)
        return fail(rc);
    const QByteArray key = OccurrenceKey(dueAt).toUtf8();
    sqlite3_bind_int64(raw, 1, id);
    sqlite3_bind_text(raw, 2, key.constData(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if ((rc = sqlite3_step(raw)) != SQLITE_DONE)
        return fail(rc);
    insert.reset();
    if ((rc = Exec(h, kDropDeletedSql)) != SQLITE_OK)
        return fail(rc);
    if ((rc = Exec(h, "COMMIT")) != SQLITE_OK)
        return fail(rc);
    return {};
}

} // namespace vantor::reminders
