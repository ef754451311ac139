#include "systemclock_win.h"

#include <windows.h>

namespace vantor::timesync::win {

SetClockOutcome SetSystemClock(const UtcTime& utc) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(utc.year);
    st.wMonth = static_cast<WORD>(utc.month);
    st.wDayOfWeek = 0;
    st.wDay = static_cast<WORD>(utc.day);
    st.wHour = static_cast<WORD>(utc.hour);
    st.wMinute = static_cast<WORD>(utc.minute);
    st.wSecond = static_cast<WORD>(utc.second);
    st.wMilliseconds = 0;
    // SetSystemTime enables the system-time privilege itself for the duration of the call; an
    // account that does not hold it at all is refused.
    if (SetSystemTime(&st))
        return SetClockOutcome::Set;
    const DWORD error = GetLastError();
    if (error == ERROR_PRIVILEGE_NOT_HELD || error == ERROR_ACCESS_DENIED)
        return SetClockOutcome::NoRight;
    return SetClockOutcome::Refused;
}

} // namespace vantor::timesync::win
