#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace instanceguard {

// The line a later start sends over the running program's local socket, and the answer it gets
// once the main window is forward.
inline constexpr char kShowRequest[] = "show\n";
inline constexpr char kShownAnswer[] = "shown\n";

// At most this many later starts are heard at a time; a newer one pushes out the oldest. A peer
// that has not finished its line within kPeerPatienceMs is let go.
inline constexpr int kMaxPeers = 8;
inline constexpr int kPeerPatienceMs = 2000;

// The running program's end of the local socket through which later starts ask for the main
// window. On Unix a socket (on Linux in the abstract namespace: a name beginning with '@',
// which no length of folder can make too long) that hears only the user's own processes; a
// named pipe through Qt Network on Windows. On Unix it needs nothing of Qt Network, which would
// otherwise be loaded at every start for this alone.
class ShowChannel : public QObject {
    Q_OBJECT
public:
    // Listens on `name`, first removing what a program that is gone left there. Nothing, with
    // the reason in `error`, when it cannot.
    static std::unique_ptr<ShowChannel> Listen(const QString& name, QString* error);
    ~ShowChannel() override = default;

signals:
    // A later start asked; it is answered as soon as the signal has been handled.
    void showRequested();

protected:
    ShowChannel() = default;
};

// A later start's side: asks whoever listens on the name `name()` gives (read again at every
// try: the running program may still be starting) to bring its main window forward, and waits
// up to `timeoutMs` for the answer. Only a listener of the same user is believed. False when
// nobody answered in time.
bool AskToShow(const std::function<QString()>& name, int timeoutMs);

} // namespace instanceguard
