#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace vantor {

// The line a later start sends over the running program's local socket, and the answer it gets
// once the main window is forward.
inline constexpr char kShowRequest[] = "show\n";
inline constexpr char kShownAnswer[] = "shown\n";

// The running program's end of the local socket through which later starts ask for the main
// window: a Unix socket in the runtime folder, a named pipe on Windows. On Unix it needs nothing
// of Qt Network, which would otherwise be loaded at every start for this alone.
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

// A later start's side: asks whoever listens on `name` to bring its main window forward and
// waits up to `timeoutMs` for the answer (the running program may still be starting). False
// when nobody answered in time.
bool AskToShow(const QString& name, int timeoutMs);

} // namespace vantor
