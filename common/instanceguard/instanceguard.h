#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace instanceguard {

class ShowChannel;

// The places the guard may keep its lock in.
struct Places {
    QString runtime; // $XDG_RUNTIME_DIR (empty when unset or relative)
    QString temp;    // the shared temporary folder
    QString cache;   // $XDG_CACHE_HOME, by default ~/.cache
    unsigned user = 0;
};

// The places of the running process.
Places CurrentPlaces();

// The folder for `program`'s lock: the runtime folder when it is the user's alone (owned by
// them, mode 0700), else a private folder of the user made on demand, `<temp>/<program>-<uid>`
// first, then `<cache>/<program>`. A candidate owned by somebody else or open to others is
// passed over (named in `refused` with the reason). Empty when none can be used.
QString ChooseFolder(const QString& program, const Places& places, QStringList* refused = nullptr);

// One running copy of a program per user. The first start holds a lock file in a private folder
// of the user and listens on a local socket; a later start finds the lock taken, asks the running
// program through the socket to bring its window forward, and ends. So nothing the program does
// on its own happens twice. A lock left by a program that no longer runs is taken over, however
// young; the lock of a running one never is, however old.
class InstanceGuard : public QObject {
    Q_OBJECT
public:
    // `program` names the lock ("<program>.lock"). `folder` empty: ChooseFolder(); otherwise
    // that folder, made private on demand.
    explicit InstanceGuard(QString program, QString folder = {}, QObject* parent = nullptr);
    ~InstanceGuard() override;

    // True when this process is the one that runs: it holds the lock and now listens for later
    // starts (also when no private place for a lock exists at all: then it runs unguarded
    // rather than refuse). False when another one runs.
    bool Claim();
    bool Claimed() const;

    // Asks the running program to bring its window forward and waits up to `timeoutMs` for it
    // to say it did (it may still be starting). False when it never answered.
    bool AskRunningToShow(int timeoutMs = 5000) const;

    QString Folder() const { return folder_; }
    QString LockPath() const;
    // Where the running program listens: on Linux an abstract socket name ("@…") kept in the
    // file AddressPath() beside the lock; elsewhere a fixed name.
    QString ServerName() const;
    QString AddressPath() const;

signals:
    // A later start asked for the window.
    void showRequested();

private:
    QString program_;
    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<ShowChannel> channel_;
    bool unguarded_ = false;
};

} // namespace instanceguard
