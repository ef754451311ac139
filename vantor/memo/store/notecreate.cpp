#include "notecreate.h"

#include "notesql.h"

#include <QFile>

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
    // The file is made empty first; the engine keys an empty file and fills it as a new one.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.close();
    auto db = OpenNoteDb(path);
    const auto made = db ? db->exec(kSchema) : NoteResult<void>(db.error());
    if (!made && error)
        *error = made.error().detail;
    return made.ok();
}

} // namespace vantor::memo
