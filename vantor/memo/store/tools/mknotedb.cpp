// Creates the empty, encrypted memo file that ships beside the program:
//
//     mknotedb [--if-missing] <path>
//
// The file is built under a temporary name and moved into place only if nothing is there yet,
// so an existing memo file is never replaced. Without --if-missing an existing file is an error;
// with it, the existing file is left alone and the tool succeeds (the build runs it that way).

#include "notekey.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <cstdio>
#include <cstring>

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

bool createAt(const QString& path) {
    sqlite3* db = nullptr;
    // SQLite takes file names in UTF-8 on every platform.
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK)
        rc = vantor::memo::ApplyNoteKey(db);
    char* message = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, kSchema, nullptr, nullptr, &message);
    if (rc != SQLITE_OK)
        std::fprintf(stderr, "mknotedb: %s: %s\n", qPrintable(path),
                     message ? message : sqlite3_errstr(rc));
    sqlite3_free(message);
    if (sqlite3_close(db) != SQLITE_OK && rc == SQLITE_OK)
        rc = SQLITE_ERROR;
    return rc == SQLITE_OK;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bool ifMissing = false;
    QStringList paths;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--if-missing") == 0)
            ifMissing = true;
        else
            paths << QFile::decodeName(argv[i]);
    }
    if (paths.size() != 1 || paths.front().isEmpty()) {
        std::fprintf(stderr, "usage: mknotedb [--if-missing] <path>\n");
        return 2;
    }
    const QString target = paths.front();
    if (QFileInfo::exists(target)) {
        if (ifMissing)
            return 0;
        std::fprintf(stderr, "mknotedb: %s exists; not replaced\n", qPrintable(target));
        return 1;
    }

    const QString temporary =
        target + QStringLiteral(".new-%1").arg(QCoreApplication::applicationPid());
    QFile::remove(temporary);
    QFile::remove(temporary + QStringLiteral("-journal"));
    if (!createAt(temporary)) {
        QFile::remove(temporary);
        return 1;
    }
    // rename() refuses to replace a file that appeared meanwhile.
    if (!QFile::rename(temporary, target)) {
        QFile::remove(temporary);
        if (ifMissing && QFileInfo::exists(target))
            return 0;
        std::fprintf(stderr, "mknotedb: cannot move the new file to %s\n", qPrintable(target));
        return 1;
    }
    return 0;
}
