#pragma once

#include <QObject>

class QSocketNotifier;

namespace vantor::reminders {

// Tells when the wall clock was set or the computer woke from suspend, as soon as it happens
// (on Linux through a timer of the kernel that is cancelled by every such change). Where the
// system offers no such signal, nothing is emitted and the scheduler's short checks notice the
// jump instead.
class ClockWatch : public QObject {
    Q_OBJECT
public:
    explicit ClockWatch(QObject* parent = nullptr);
    ~ClockWatch() override;

    // The kernel timer watched, for a test to look at; -1 where there is none.
    int Descriptor() const { return fd_; }

signals:
    void changed();

private:
    bool arm();
    void readable();

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace vantor::reminders
