#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace clocks {
class SystemClock;
}

namespace vantor::reminders {

class ClockWatch;
class Notifier;
class ReminderScheduler;
class WindowNotifier;

// The reminders of the running program: the scheduler on the computer's clock, the desktop's
// notifications (the tray balloon on Windows) with the program's own window when the desktop has
// no notification service. They run for as long as this object lives, whichever of the
// program's windows is on screen.
class ProgramReminders : public QObject {
    Q_OBJECT
public:
    explicit ProgramReminders(const QString& notePath, QObject* parent = nullptr);
    ~ProgramReminders() override;

    void Start();

signals:
    // The user asked to see the memo of a reminder.
    void memoRequested(qint64 memoId);

private:
    std::unique_ptr<clocks::SystemClock> clock_;
    std::unique_ptr<WindowNotifier> window_;
    std::unique_ptr<Notifier> notifier_;
    std::unique_ptr<ReminderScheduler> scheduler_;
    ClockWatch* watch_ = nullptr;
};

} // namespace vantor::reminders
