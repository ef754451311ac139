#include "notecreate.h"

#include "notefs.h"
#include "notekey.h"

#include <sqlite3.h>

namespace vantor::memo {

namespace {

constexpr char kSchema[] = "BEGIN;"
                           "CREATE TABLE beiwang ("
                           " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                           " sdate TEXT,"
                           " stitle TEXT,"
                           " scontent TEXT,"
                           " stip TEXT);"
                           "CREATE INDEX beiwang_sdate ON beiwang (sdate);"
                           "PRAGMA user_version = 1;"
                           "COMMIT;";

} // namespace

bool CreateNoteDb(const QString& path, QString* error) {
    // Made private first: the engine keeps the mode of a file that exists and gives its journal
    // the same mode.
    if (!notefs::CreatePrivate(path)) {
        if (error)
            *error = QStringLiteral("cannot create the file");
        return false;
    }
    sqlite3* db = nullptr;
    // SQLite takes file names in UTF-8 on every platform.
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK)
        rc = ApplyNoteKey(db);
    char* message = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, kSchema, nullptr, nullptr, &message);
    if (rc != SQLITE_OK && error)
        *error = QString::fromUtf8(message ? message : sqlite3_errstr(rc));
    sqlite3_free(message);
    if (sqlite3_close(db) != SQLITE_OK && rc == SQLITE_OK) {
        rc = SQLITE_ERROR;
        if (error)
            *error = QStringLiteral("cannot close the new file");
    }
    return rc == SQLITE_OK;
}

} // namespace vantor::memo
