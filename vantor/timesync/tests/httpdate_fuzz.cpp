// libFuzzer harness for the Date-header reader: whatever a server sends must be read or
// rejected, never crash or read out of bounds, and anything accepted must be a real moment.
#include "httpdate.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)vantor::timesync::CutDateText(text);
    if (const auto t = vantor::timesync::ReadDateHeader(text)) {
        if (t->year < 1970 || t->year > 9999 || t->month < 1 || t->month > 12 || t->day < 1 ||
            t->day > 31 || t->hour < 0 || t->hour > 23 || t->minute < 0 || t->minute > 59 ||
            t->second < 0 || t->second > 59)
            std::abort();
    }
    return 0;
}
