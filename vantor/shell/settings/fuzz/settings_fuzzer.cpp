// libFuzzer entry for the Setting.ini reader: any bytes, no crash, no hang, bounded memory.

#include "settingsfile.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(data), qsizetype(size));
    buffer.open(QIODevice::ReadOnly);
    qsizetype total = 0;
    vantor::settings::ReadWeatherLines(buffer, [&](const vantor::settings::WeatherLine& line) {
        total += line.province.size() + (line.city ? 1 : 0);
        if (line.city && (*line.city < -32768 || *line.city > 32767))
            __builtin_trap();
    });
    return total < 0 ? -1 : 0;
}
