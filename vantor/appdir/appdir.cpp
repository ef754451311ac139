#include "appdir.h"

#include <QCoreApplication>
#include <QDir>

namespace vantor {

namespace {
QString& appDirValue() {
    static QString value;
    return value;
}

bool& dataFolderPinned() {
    static bool pinned = false;
    return pinned;
}

constexpr QChar nativeSeparator() {
#ifdef Q_OS_WIN
    return u'\\';
#else
    return u'/';
#endif
}
} // namespace

QString AppDirFromFolder(const QString& folder, QChar separator) {
    if (folder.endsWith(separator))
        return folder;
    return folder + separator;
}

void InitAppDir() {
    const QString folder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    appDirValue() = AppDirFromFolder(folder, nativeSeparator());
    dataFolderPinned() = false;
}

QString AppDir() {
    if (appDirValue().isEmpty())
        InitAppDir();
    return appDirValue();
}

void SetAppDirForTesting(const QString& dir, bool dataFolderToo) {
    appDirValue() = AppDirFromFolder(dir, nativeSeparator());
    dataFolderPinned() = dataFolderToo;
}

bool AppDirIsDataFolderForTesting() {
    return dataFolderPinned();
}

} // namespace vantor
