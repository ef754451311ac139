#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

namespace vantor {

class ShowChannel;

// One Vantor per user. The first start holds a lock file in the user's runtime folder and
// listens on a local socket beside it; a later start finds the lock taken, asks the running
// program through the socket to bring its main window forward, and ends. So nothing the
// program does on its own happens twice. A lock left by a program that no longer runs is taken
// over.
class InstanceGuard : public QObject {
    Q_OBJECT
public:
    // `folder` empty: the user's runtime folder.
    explicit InstanceGuard(QString folder = {}, QObject* parent = nullptr);
    ~InstanceGuard() override;

    // True when this process is the one that runs: it holds the lock and now listens for later
    // starts. False when another one runs.
    bool Claim();

    // Asks the running program to bring its main window forward and waits up to `timeoutMs`
    // for it to say it did (it may still be starting). False when it never answered.
    bool AskRunningToShow(int timeoutMs = 5000) const;

    QString LockPath() const;
    QString ServerName() const;

signals:
    // A later start asked for the main window.
    void showRequested();

private:
    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<ShowChannel> channel_;
};

} // namespace vantor
