#include "instanceguard.h"

#include "showchannel.h"

#include <QDir>
#include <QStandardPaths>

#include <cstdio>

namespace vantor {

namespace {
QString runtimeFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
}
} // namespace

InstanceGuard::InstanceGuard(QString folder, QObject* parent)
    : QObject(parent), folder_(folder.isEmpty() ? runtimeFolder() : std::move(folder)) {}

InstanceGuard::~InstanceGuard() = default;

QString InstanceGuard::LockPath() const {
    return folder_ + QStringLiteral("/Vantor.lock");
}

QString InstanceGuard::ServerName() const {
#ifdef Q_OS_WIN
    // A pipe name, one per user.
    return QStringLiteral("Vantor-") + qEnvironmentVariable("USERNAME");
#else
    return folder_ + QStringLiteral("/Vantor.socket");
#endif
}

bool InstanceGuard::Claim() {
    if (lock_ && lock_->isLocked())
        return true;
    QDir().mkpath(folder_);
    lock_ = std::make_unique<QLockFile>(LockPath());
    // Age alone never makes a lock stale: only a lock whose process has gone is taken over.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        // No lock can be made at all (a folder we cannot write): run rather than refuse.
        if (lock_->error() == QLockFile::PermissionError ||
            lock_->error() == QLockFile::UnknownError) {
            std::fprintf(stderr, "Vantor: %s cannot be locked; not checking for a running copy\n",
                         qPrintable(LockPath()));
            return true;
        }
        return false;
    }
    QString error;
    channel_ = ShowChannel::Listen(ServerName(), &error);
    if (channel_)
        connect(channel_.get(), &ShowChannel::showRequested, this, &InstanceGuard::showRequested);
    else
        std::fprintf(stderr, "Vantor: cannot listen on %s: %s\n", qPrintable(ServerName()),
                     qPrintable(error));
    return true;
}

bool InstanceGuard::AskRunningToShow(int timeoutMs) const {
    return AskToShow(ServerName(), timeoutMs);
}

} // namespace vantor
