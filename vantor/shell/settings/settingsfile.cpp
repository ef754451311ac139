#include "settingsfile.h"

#include <QIODevice>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cstring>

namespace vantor::settings {

namespace {

constexpr QLatin1StringView kProvinceKey("province=");
constexpr QLatin1StringView kCityKey("city=");

// The province box holds at most 32767 characters, so nothing past this many bytes of a line
// can ever show; the rest of an overlong line is read and dropped, keeping memory bounded
// whatever the file holds.
constexpr qsizetype kMaxLineBytes = 64 * 1024;

void applyLine(QByteArrayView bytes, QStringDecoder& decoder,
               const std::function<void(const WeatherLine&)>& apply) {
    QString line = decoder.isValid() ? decoder.decode(bytes) : QString::fromLatin1(bytes);
    decoder.resetState(); // a lead byte left at a line's end does not reach into the next line
    if (line.contains(kProvinceKey)) {
        apply({WeatherLine::Kind::Province, line.remove(kProvinceKey), std::nullopt});
    } else if (line.contains(kCityKey)) {
        apply({WeatherLine::Kind::City, QString(), ParseCityPosition(line.remove(kCityKey))});
    }
}

// Position of the first `c` in `bytes` at or after `from`, or the size when there is none.
qsizetype findFrom(QByteArrayView bytes, char c, qsizetype from) {
    const void* at = std::memchr(bytes.data() + from, c, size_t(bytes.size() - from));
    return at ? static_cast<const char*>(at) - bytes.data() : bytes.size();
}

} // namespace

std::optional<int> ParseCityPosition(const QString& text) {
    const QString trimmed = text.trimmed();
    qsizetype i = 0;
    if (i < trimmed.size() && (trimmed[i] == u'+' || trimmed[i] == u'-'))
        ++i;
    if (i == trimmed.size())
        return std::nullopt;
    for (qsizetype j = i; j < trimmed.size(); ++j) {
        if (trimmed[j] < u'0' || trimmed[j] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const short value = trimmed.toShort(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

void ReadWeatherLines(QIODevice& in, const std::function<void(const WeatherLine&)>& apply) {
    // One converter for the whole file: opening one per line costs more than reading the line.
    QStringDecoder decoder("GBK");
    // A line that lies whole in one chunk is decoded where it lies; only one that runs past a
    // chunk's end is gathered here, up to the length that can matter.
    QByteArray carried;
    const auto carry = [&carried](QByteArrayView piece) {
        carried.append(piece.first(std::min(piece.size(), kMaxLineBytes - carried.size())));
    };
    char chunk[16 * 1024];
    for (;;) {
        const qint64 got = in.read(chunk, sizeof chunk);
        if (got <= 0)
            break;
        const QByteArrayView bytes(chunk, got);
        // The next CR and the next LF, each looked for again only once passed, so a file with
        // no CR at all is not scanned to its end for every line.
        qsizetype cr = -1;
        qsizetype lf = -1;
        for (qsizetype start = 0; start < bytes.size();) {
            if (cr < start)
                cr = findFrom(bytes, '\r', start);
            if (lf < start)
                lf = findFrom(bytes, '\n', start);
            const qsizetype end = std::min(cr, lf);
            const QByteArrayView piece = bytes.sliced(start, end - start);
            if (end == bytes.size()) {
                carry(piece); // the line goes on in the next chunk
                break;
            }
            // An empty line (also the LF of a CR LF) carries no key and changes nothing.
            if (!carried.isEmpty()) {
                carry(piece);
                applyLine(carried, decoder, apply);
                carried.clear();
            } else if (!piece.isEmpty()) {
                applyLine(piece.first(std::min(piece.size(), kMaxLineBytes)), decoder, apply);
            }
            start = end + 1;
        }
    }
    if (!carried.isEmpty())
        applyLine(carried, decoder, apply); // the last line needs no line break
}

QByteArray ComposeSettings(std::optional<bool> autostart, const QString& province, int city) {
    QString text;
    if (autostart)
        text += *autostart ? QStringLiteral("Autostart=1\r\n") : QStringLiteral("Autostart=0\r\n");
    QString name = province;
    name.replace(u'\r', u' ').replace(u'\n', u' ');
    text += kProvinceKey + name + QStringLiteral("\r\n");
    text += kCityKey + QString::number(city) + QStringLiteral("\r\n");
    QStringEncoder encoder("GBK");
    return encoder.isValid() ? QByteArray(encoder.encode(text)) : text.toLocal8Bit();
}

bool WriteSettingsFile(const QString& path, const QByteArray& content, QString* error) {
    // Written beside the old file and swapped in, so a failed save never leaves half a file;
    // where the folder takes no new files but the file itself may be written, in place.
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() ||
        !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace vantor::settings
