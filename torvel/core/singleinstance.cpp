#include "singleinstance.h"

#include <QDir>
#include <QStandardPaths>

namespace torvel {

SingleInstance::SingleInstance(QString lockPath) : path_(std::move(lockPath)) {}

QString SingleInstance::DefaultLockPath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/torvel.lock");
}

bool SingleInstance::TryClaim() {
    if (Claimed())
        return true;
    QDir().mkpath(QFileInfo(path_).absolutePath());
    lock_ = std::make_unique<QLockFile>(path_);
    // Age alone never makes a lock stale: only a lock whose process has gone is taken over.
    lock_->setStaleLockTime(0);
    return lock_->tryLock(0);
}

} // namespace torvel
