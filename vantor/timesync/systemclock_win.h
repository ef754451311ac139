#pragma once

// Setting the Windows clock. Plain C++: no Qt here.

#include "httpdate.h"

namespace vantor::timesync::win {

enum class SetClockOutcome {
    Set,     // the clock now shows the time
    NoRight, // the account lacks the right to change the system time
    Refused, // any other failure; the clock is unchanged
};

// Sets the system clock to `utc` with SetSystemTime: year, month, day, hour, minute and second
// from `utc`, milliseconds 0, day of week 0 (the call ignores it).
SetClockOutcome SetSystemClock(const UtcTime& utc);

} // namespace vantor::timesync::win
