#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

namespace torvel {

// One running program per user: a lock file in the user's runtime folder, held for the life of
// the process. A lock left by a process that no longer runs is taken over; a lock of a running
// instance is never taken over, however old it is.
//
// The instance that holds the lock listens on a local socket beside it, so that a later start
// can ask it to bring its window forward instead of starting a second window.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString lockPath = DefaultLockPath(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process now holds the lock (or already held it); it then listens for
    // later starts.
    bool TryClaim();
    bool Claimed() const { return lock_ && lock_->isLocked(); }
    QString LockPath() const { return path_; }
    QString SocketPath() const;

    // From a later start: asks the running instance to bring its window forward and waits up
    // to `timeoutMs` for its answer. False when no instance answered.
    bool AskRunningToShow(int timeoutMs = 3000) const;

    static QString DefaultLockPath();

signals:
    // A later start asked for the window.
    void ShowRequested();

private:
    void Listen();
    void Answer();

    QString path_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

} // namespace torvel
