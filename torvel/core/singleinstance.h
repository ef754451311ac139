#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace torvel {

// One running program per user: a lock file in the user's runtime folder, held for the life of
// the process. A lock left by a process that no longer runs is taken over; a lock of a running
// instance is never taken over, however old it is.
class SingleInstance {
public:
    explicit SingleInstance(QString lockPath = DefaultLockPath());

    // True when this process now holds the lock (or already held it).
    bool TryClaim();
    bool Claimed() const { return lock_ && lock_->isLocked(); }
    QString LockPath() const { return path_; }

    static QString DefaultLockPath();

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
};

} // namespace torvel
