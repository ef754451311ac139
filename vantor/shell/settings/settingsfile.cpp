#include "settingsfile.h"

#include <QIODevice>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace vantor::settings {

namespace {

constexpr QLatin1StringView kProvinceKey("province=");
constexpr QLatin1StringView kCityKey("city=");

// The province box holds at most 32767 characters, so nothing past this many bytes of a line
// can ever show; the rest of an overlong line is read and dropped, keeping memory bounded
// whatever the file holds.
constexpr qsizetype kMaxLineBytes = 64 * 1024;

void applyLine(const QByteArray& bytes, QStringDecoder& decoder,
               const std::function<void(const WeatherLine&)>& apply) {
    QString line = decoder.isValid() ? decoder.decode(bytes) : QString::fromLatin1(bytes);
    decoder.resetState(); // a lead byte left at a line's end does not reach into the next line
    if (line.contains(kProvinceKey)) {
        apply({WeatherLine::Kind::Province, line.remove(kProvinceKey), std::nullopt});
    } else if (line.contains(kCityKey)) {
        apply({WeatherLine::Kind::City, QString(), ParseCityPosition(line.remove(kCityKey))});
    }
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
    QByteArray line;
    char chunk[4096];
    for (;;) {
        const qint64 got = in.read(chunk, sizeof chunk);
        if (got <= 0)
            break;
        for (qint64 i = 0; i < got; ++i) {
            const char c = chunk[i];
            if (c == '\r' || c == '\n') {
                // An empty line (also the LF of a CR LF) carries no key and changes nothing.
                if (!line.isEmpty())
                    applyLine(line, decoder, apply);
                line.clear();
            } else if (line.size() < kMaxLineBytes) {
                line.append(c);
            }
        }
    }
    if (!line.isEmpty())
        applyLine(line, decoder, apply); // the last line needs no line break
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
