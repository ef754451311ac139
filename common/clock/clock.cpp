#include "clock.h"

namespace clocks {

namespace {
const Clock*& installed() {
    static const Clock* clock = nullptr;
    return clock;
}
} // namespace

const Clock& Current() {
    static const SystemClock system;
    const Clock* clock = installed();
    return clock ? *clock : system;
}

void Install(const Clock* clock) {
    installed() = clock;
}

QDateTime Now() {
    return Current().Now();
}

QDate Today() {
    return Now().date();
}

QTime TimeOfDay() {
    return Now().time();
}

DayWatch::Tick DayWatch::Next(const Clock& clock) {
    Tick tick{clock.Now(), {}};
    const QDate today = tick.now.date();
    if (today != day_) {
        tick.previousDay = day_.isValid() ? day_ : today;
        day_ = today;
    }
    return tick;
}

} // namespace clocks
