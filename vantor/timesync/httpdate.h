#pragma once

// Reading a web server's `Date` header. Plain C++ with no Qt, so that the Windows clock code and
// the fuzzing harness can use it as well.

#include <optional>
#include <string_view>

namespace vantor::timesync {

// A moment in UTC to the whole second, as the clock is set to it.
struct UtcTime {
    int year = 0;
    int month = 0; // 1-12
    int day = 0;   // 1-31
    int hour = 0;  // 0-23
    int minute = 0;
    int second = 0;

    friend bool operator==(const UtcTime&, const UtcTime&) = default;
};

// The text the time is read from: what follows the first ',' of the header value (all of it
// when there is none), cut before the first "GMT" in any case, with spaces and tabs trimmed.
// "Sun, 06 Dec 2026 16:15:49 GMT" gives "06 Dec 2026 16:15:49".
std::string_view CutDateText(std::string_view headerValue);

// Reads the date and time of a `Date` header value. Accepts the usual server form
// "Sun, 06 Dec 2026 16:15:49 GMT", the older "Sunday, 06-Dec-26 16:15:49 GMT" and
// "Sun Dec  6 16:15:49 2026"; month names in English, in any case, abbreviated or full.
// Anything else, an impossible date (31 Feb), a time out of range or a year outside
// 1970-9999, gives nothing.
std::optional<UtcTime> ReadDateHeader(std::string_view headerValue);

} // namespace vantor::timesync
