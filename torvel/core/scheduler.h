#pragma once

#include "clock.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace torvel {

// What a fired or immediate action does to the session.
enum class PowerAction { Shutdown, Restart, Logoff };

// The six entries of the action list, in the order the window shows them.
QStringList ActionTexts();
inline constexpr int kImmediateShutdown = 3;

// The action the minute tick carries out for the action list's index at that moment. Timed and
// immediate entries of the same kind do the same thing; a typed text (index -1) logs off.
PowerAction FireActionFor(int actionIndex);

// What the user has set in the window when pressing "激活定时".
struct ActivationInput {
    bool clockMode = true;   // "定时" selected, otherwise "延迟"
    QString hourText;        // comboh
    QString minuteText;      // combom
    QString delayHourText;   // comboh1
    QString delayMinuteText; // combom1
    int actionIndex = 0;     // -1 when the user typed a text of their own
    QString actionText;
};

struct ActivationResult {
    QString status;                       // the new text of the status line
    std::optional<PowerAction> immediate; // an action to carry out at once
    bool startTimer = false;              // the minute tick must (re)start
};

struct TickResult {
    bool fire = false;      // carry out the action selected now
    int warningMinutes = 0; // 5 or 1 when the action will fire that many ticks from now
    QDateTime dueAt;        // when a warned action is due
};

// The scheduling state of the timed-shutdown window, free of widgets: the clock target, the
// delay, the tick counter and the mode, with their 16-bit arithmetic. The window owns the minute
// timer and calls Tick() on each of its timeouts.
class ShutdownScheduler {
public:
    // The wall clock is injected, so that tests can run days of ticks in milliseconds.
    explicit ShutdownScheduler(const clocks::Clock& clock) : clock_(clock) {}

    // Why activation with this input would arm an action that can never happen, or nothing.
    static std::optional<QString> Problem(const ActivationInput& input);

    ActivationResult Activate(const ActivationInput& input);
    QString Cancel();
    TickResult Tick();

    QString TargetTime() const { return targetTime_; }
    std::int16_t DelayMinutes() const { return delayMinutes_; }
    std::int16_t MinuteTicks() const { return minuteTicks_; }
    std::int16_t TimerMode() const { return timerMode_; }

    // The number of whole minutes in a typed list text: leading number, fraction cut towards
    // minus infinity, anything unreadable 0.
    static double WholeNumber(const QString& text);
    // "hh:mm" for a target of hour and minute fields that forms a valid clock time.
    static std::optional<QString> ClockText(const QString& targetTime);

private:
    bool ClockMatches(const QDateTime& now, QDateTime* matchedMinute) const;

    const clocks::Clock& clock_;
    QString targetTime_;
    std::int16_t delayMinutes_ = 0;
    std::int16_t minuteTicks_ = 0;
    std::int16_t timerMode_ = 0;
    QDateTime previousTick_;
    QDateTime lastFiredMinute_;
};

} // namespace torvel
