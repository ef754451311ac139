// libFuzzer harness for the memo date reader: whatever is typed into the date box is read or
// refused, never crashes, and a date it accepts is a real day whose stored text reads back as
// the same date.
#include "notedate.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto date = vantor::memo::ParseNoteDate(text);
    if (!date)
        return 0;
    if (!date->day.isValid() ||
        (date->time && (!date->time->isValid() || *date->time == QTime(0, 0))))
        std::abort();
    const QString stored = vantor::memo::StoredNoteDate(*date);
    if (stored.size() != (date->time ? 19 : 10))
        std::abort();
    if (vantor::memo::ParseNoteDate(stored) != date)
        std::abort();
    return 0;
}
