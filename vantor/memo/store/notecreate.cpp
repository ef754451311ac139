#include "notecreate.h"

#include "notefs.h"
#include "notesql.h"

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
    // the same mode. The engine keys the empty file and fills it as a new one.
    if (!notefs::CreatePrivate(path)) {
        if (error)
            *error = QStringLiteral("cannot create the file");
        return false;
    }
    auto db = OpenNoteDb(path);
    const auto made = db ? db->exec(kSchema) : NoteResult<void>(db.error());
    if (!made && error)
        *error = made.error().detail;
    return made.ok();
}

} // namespace vantor::memo
