#pragma once

#include "clock.h"
#include "due.h"
#include "reminded.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>
#include <vector>

namespace vantor::reminders {

class Notifier;

// Finds the reminders that are due and hands each occurrence to the notifier once. It never
// trusts one long timer: it checks against the clock on a short timer (at most every
// kCheckIntervalMs, and at each full minute), whenever the wall clock jumps or the computer
// wakes up, and once at start, when it also shows what fell due in the last kMissedDays while
// the program was not running. A memo written while it runs reminds only of what is still to
// come. What was shown is written to the memo book, so that a restart does not show it again.
class ReminderScheduler : public QObject {
    Q_OBJECT
public:
    static constexpr int kCheckIntervalMs = 15000;
    static constexpr int kMissedDays = 7;

    ReminderScheduler(QString notePath, const clocks::Clock& clock, Notifier& notifier,
                      QObject* parent = nullptr);

    // The first check, then the periodic ones.
    void Start();
    void Stop();

    // Looks for due reminders now and shows them. Returns how many were shown.
    int Check();

    // The wall clock was set or the computer woke up: check at once.
    void ClockChanged();

    // When the timer fires next, in ms (for tests).
    int NextIntervalMs() const;

signals:
    // A reminder was handed to the notifier (after it was recorded).
    void shown(const vantor::reminders::Reminder& reminder);

private:
    void tick();
    void scheduleNext();
    bool reload();

    QString path_;
    const clocks::Clock& clock_;
    Notifier& notifier_;
    QTimer timer_;

    // The memo book as last read, and when the file was last seen changed.
    std::vector<agenda::AgendaItem> items_;
    ShownSet shown_;
    QSet<qint64> knownIds_; // the memos of the last reading
    QDateTime fileStamp_;
    qint64 fileSize_ = -1;
    bool loaded_ = false;
    bool failedStamp_ = false; // the file as last seen could not be read

    // For noticing a wall-clock jump between two ticks.
    std::optional<QDateTime> lastWall_;
    qint64 lastSteady_ = 0;
};

} // namespace vantor::reminders
