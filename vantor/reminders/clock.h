#pragma once

#include <QDateTime>
#include <QElapsedTimer>

namespace vantor::reminders {

// The clocks the scheduler reads: the wall clock that reminders are due by, and a steady one
// that does not jump when the wall clock is set. Tests put in their own.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime Now() const = 0;
    virtual qint64 SteadyMs() const = 0;
};

class SystemClock : public Clock {
public:
    SystemClock() { steady_.start(); }
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
    qint64 SteadyMs() const override { return steady_.elapsed(); }

private:
    QElapsedTimer steady_;
};

} // namespace vantor::reminders
