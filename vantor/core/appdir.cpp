#include "appdir.h"

#include <QCoreApplication>
#include <QDir>

namespace vantor {

namespace {
QString& appDirValue() {
    static QString value;
    return value;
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
}

QString AppDir() {
    if (appDirValue().isEmpty())
        InitAppDir();
    return appDirValue();
}

void SetAppDirForTesting(const QString& dir) {
    appDirValue() = AppDirFromFolder(dir, nativeSeparator());
}

} // namespace vantor
