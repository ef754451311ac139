// libFuzzer entry for the holiday file reader: any bytes, no crash, no hang, and what it
// accepts holds only real dates, never a day both off and worked.

#include "holidayfile.h"

#include <QSet>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto years = vantor::holidays::ParseHolidayFile(bytes);
    if (!years)
        return 0;
    QSet<QDate> seen;
    for (const auto& days : *years) {
        for (const vantor::holidays::HolidayDay& day : days) {
            if (!day.date.isValid() || day.name.isEmpty() || seen.contains(day.date))
                __builtin_trap();
            seen.insert(day.date);
        }
    }
    return 0;
}
