// Creates the empty, encrypted memo file that ships beside the program:
//
//     mknotedb [--if-missing] <path>
//
// The file is built under a temporary name and moved into place only if nothing is there yet,
// so an existing memo file is never replaced. Without --if-missing an existing file is an error;
// with it, the existing file is left alone and the tool succeeds (the build runs it that way).

#include "notecreate.h"
#include "notefs.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstring>

namespace {

bool createAt(const QString& path) {
    QString error;
    if (vantor::memo::CreateNoteDb(path, &error))
        return true;
    std::fprintf(stderr, "mknotedb: %s: %s\n", qPrintable(path), qPrintable(error));
    return false;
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
    // The rename refuses to replace a file that appeared meanwhile.
    namespace notefs = vantor::memo::notefs;
    if (!notefs::SyncFile(temporary) || !notefs::RenameNoReplace(temporary, target)) {
        QFile::remove(temporary);
        if (ifMissing && QFileInfo::exists(target))
            return 0;
        std::fprintf(stderr, "mknotedb: cannot move the new file to %s\n", qPrintable(target));
        return 1;
    }
    return 0;
}
