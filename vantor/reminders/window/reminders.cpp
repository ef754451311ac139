/*
 * Wires the program's reminders together: a system clock and a notifier feed one
 * ReminderScheduler. The notifier is the tray on Windows and desktop notifications over the D-Bus
 * session bus elsewhere, each given the window notifier. A ClockWatch's changed signal makes the
 * scheduler check at once.
 */
#include "reminders.h"

#include "clock.h"
#include "clockwatch.h"
#include "desktopnotifier.h"
#include "reminderwindow.h"
#include "scheduler.h"

#include "traynotifier.h"

namespace vantor::reminders {

ProgramReminders::ProgramReminders(const QString& notePath, QObject* parent)
    : QObject(parent), clock_(std::make_unique<clocks::SystemClock>()),
      window_(std::make_unique<WindowNotifier>()) {
#ifdef Q_OS_WIN
    notifier_ = std::make_unique<TrayNotifier>(window_.get());
#else
    notifier_ = std::make_unique<DesktopNotifier>([] { return QDBusConnection::sessionBus(); },
                                                  window_.get());
#endif
    connect(notifier_.get(), &Notifier::activated, this, &ProgramReminders::memoRequested);
    // The scheduler keeps references to the clock and the notifier, so both must exist before it
    // is built.
    scheduler_ = std::make_unique<ReminderScheduler>(notePath, *clock_, *notifier_);
    // The watch is parented to this object, which owns and deletes it.
    watch_ = new ClockWatch(this);
    connect(watch_, &ClockWatch::changed, scheduler_.get(), &ReminderScheduler::ClockChanged);
}

ProgramReminders::~ProgramReminders() = default;

void ProgramReminders::Start() {
    scheduler_->Start();
}

} // namespace vantor::reminders
