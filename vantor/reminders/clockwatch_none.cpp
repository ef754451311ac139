// The clock watch where the system offers no signal for a set clock: it never emits, and the
// scheduler's short checks notice a jump of the clock instead.
#include "clockwatch.h"

namespace vantor::reminders {

ClockWatch::ClockWatch(QObject* parent) : QObject(parent) {}

ClockWatch::~ClockWatch() = default;

bool ClockWatch::arm() {
    return false;
}

void ClockWatch::readable() {}

} // namespace vantor::reminders
