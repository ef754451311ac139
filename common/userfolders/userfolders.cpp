#include "userfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace userfolders {

namespace {

const char* variableOf(Base base) {
    switch (base) {
    case Base::Data:
        return "XDG_DATA_HOME";
    case Base::Config:
        return "XDG_CONFIG_HOME";
    case Base::Cache:
        return "XDG_CACHE_HOME";
    case Base::Runtime:
        break;
    }
    return "XDG_RUNTIME_DIR";
}

const char* defaultUnderHome(Base base) {
    switch (base) {
    case Base::Data:
        return ".local/share";
    case Base::Config:
        return ".config";
    case Base::Cache:
        return ".cache";
    case Base::Runtime:
        break;
    }
    return nullptr;
}

bool fail(QString* problem, const QString& reason) {
    if (problem)
        *problem = reason;
    return false;
}

#ifndef Q_OS_WIN
QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}
#endif

} // namespace

QString BaseFolderFrom(Base base, const QString& variable, const QString& home) {
    if (!variable.isEmpty() && QDir::isAbsolutePath(variable))
        return QDir::cleanPath(variable);
    const char* fallback = defaultUnderHome(base);
    if (!fallback || home.isEmpty())
        return {};
    return QDir::cleanPath(home + u'/' + QLatin1String(fallback));
}

QString BaseFolder(Base base) {
    return BaseFolderFrom(base, qEnvironmentVariable(variableOf(base)), QDir::homePath());
}

unsigned CurrentUserId() {
#ifdef Q_OS_WIN
    return 0;
#else
    return unsigned(::geteuid());
#endif
}

bool IsPrivateFolder(const QString& path, unsigned owner) {
#ifdef Q_OS_WIN
    Q_UNUSED(owner);
    return QFileInfo(path).isDir();
#else
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == owner && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
#endif
}

bool MakePrivateFolder(const QString& path, QString* problem, Loose loose, unsigned owner) {
    const QString folder =
        QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
#ifdef Q_OS_WIN
    Q_UNUSED(loose);
    Q_UNUSED(owner);
    if (!QDir().mkpath(folder))
        return fail(problem, QStringLiteral("cannot create %1").arg(folder));
    return true;
#else
    // Every missing folder on the way is made private: an umask of 022 would leave it open.
    const QStringList parts = folder.split(u'/', Qt::SkipEmptyParts);
    QString walked;
    for (const QString& part : parts) {
        walked += u'/' + part;
        const QByteArray name = QFile::encodeName(walked);
        if (::mkdir(name.constData(), S_IRWXU) == 0) {
            if (::chmod(name.constData(), S_IRWXU) != 0)
                return fail(problem, QStringLiteral("%1: %2").arg(walked, systemError()));
        } else if (errno != EEXIST) {
            return fail(problem, QStringLiteral("%1: %2").arg(walked, systemError()));
        }
    }

    const QByteArray name = QFile::encodeName(folder);
    struct stat info;
    const int found =
        loose == Loose::Refuse ? ::lstat(name.constData(), &info) : ::stat(name.constData(), &info);
    if (found != 0)
        return fail(problem, QStringLiteral("%1: %2").arg(folder, systemError()));
    if (!S_ISDIR(info.st_mode))
        return fail(problem, QStringLiteral("%1 is not a folder").arg(folder));
    if (loose == Loose::Leave)
        return true;
    if (info.st_uid != owner)
        return fail(problem, QStringLiteral("%1 belongs to user %2").arg(folder).arg(info.st_uid));
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        if (loose == Loose::Refuse)
            return fail(problem, QStringLiteral("%1 is open to other users").arg(folder));
        if (::chmod(name.constData(), S_IRWXU) != 0)
            return fail(problem, QStringLiteral("%1: %2").arg(folder, systemError()));
    }
    return true;
#endif
}

} // namespace userfolders
