#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QIODevice;

namespace vantor::settings {

// Setting.ini beside the program: three lines in the system's Chinese code page (GBK), each
// ended by CR LF, always written whole and in this order:
//   Autostart=1 | Autostart=0   state of the start-at-login box when saved; never read back
//   province=<text>             the province box's text as it stood
//   city=<n>                    position of the selected city in that province's list, -1 none
inline constexpr auto kSettingsFileName = "Setting.ini";

// One line of the file that matters to the weather tab, in file order.
struct WeatherLine {
    enum class Kind { Province, City };
    Kind kind;
    QString province;        // Kind::Province: the line without any "province="
    std::optional<int> city; // Kind::City: the position, or nothing when it is no 16-bit number
};

// Reads every line of `in` and hands each "province=" or "city=" line to `apply`, as soon as it
// is read. Other lines are skipped. Lines end at CR, LF or CR LF; bytes that are no GBK text
// become replacement characters; any content, length or encoding is taken without failing.
void ReadWeatherLines(QIODevice& in, const std::function<void(const WeatherLine&)>& apply);

// The text of a "city=" line after its keys are removed, as a 16-bit integer: blanks around it
// allowed, an optional sign, decimal digits. Nothing for anything else.
std::optional<int> ParseCityPosition(const QString& text);

// The whole file as saved. `autostart` empty (the box's third state) leaves the first line out.
// Line breaks inside the province text would split the file's lines, so they become blanks.
QByteArray ComposeSettings(std::optional<bool> autostart, const QString& province, int city);

// Replaces the file at `path` with `content`. On failure false, with the reason in `error`.
bool WriteSettingsFile(const QString& path, const QByteArray& content, QString* error);

} // namespace vantor::settings
