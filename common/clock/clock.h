#pragma once

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTime>

namespace clocks {

// What time it is: the local wall clock, which the user or the network may set, and a steady
// count of milliseconds that never jumps. Code that reads the time takes a Clock, so that a test
// can put in its own and run days in milliseconds.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime Now() const = 0;
    virtual qint64 SteadyMs() const = 0;
};

// The system's clocks.
class SystemClock final : public Clock {
public:
    SystemClock() { steady_.start(); }
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
    qint64 SteadyMs() const override { return steady_.elapsed(); }

private:
    QElapsedTimer steady_;
};

// A clock for tests that shows what it is told and moves only when told. Set() is a setting of
// the wall clock (the steady one stays); Advance() is time passing (both move).
class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime now) : now_(std::move(now)) {}
    QDateTime Now() const override { return now_; }
    qint64 SteadyMs() const override { return steadyMs_; }
    void Set(QDateTime now) { now_ = std::move(now); }
    void Advance(qint64 ms) {
        now_ = now_.addMSecs(ms);
        steadyMs_ += ms;
    }

private:
    QDateTime now_;
    qint64 steadyMs_ = 0;
};

// The clock in use where none is handed in (the windows that show today): the system's, unless
// another was installed.
const Clock& Current();
// Installs `clock` (not owned; it must outlive its use); nullptr puts the system's clock back.
void Install(const Clock* clock);

// The current local date and time, date, and time of day, read from the clock in use.
QDateTime Now();
QDate Today();
QTime TimeOfDay();

// Installs a clock for the life of a scope (a test), then puts back what was there.
class ScopedClock {
public:
    explicit ScopedClock(const Clock* clock) : previous_(&Current()) { Install(clock); }
    ~ScopedClock() { Install(previous_); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    const Clock* previous_;
};

// The day a window shows, followed at each tick of its timer: the first tick of another day
// (midnight, a clock that was set, a computer that woke up) reports the change once.
class DayWatch {
public:
    struct Tick {
        QDateTime now;
        QDate previousDay; // valid only on the first tick of another day
        bool NewDay() const { return previousDay.isValid(); }
    };

    void Show(const QDate& day) { day_ = day; }
    QDate Day() const { return day_; }
    // Reads `clock`; on another day than the one shown, that day is shown from now on.
    Tick Next(const Clock& clock = Current());

private:
    QDate day_;
};

} // namespace clocks
