/*
 * Turns a `Date` header value into a `UtcTime`. `CutDateText` drops everything up to the first
 * comma and from the first "GMT" on. `ReadDateHeader` then splits the rest into blank-separated
 * words and drops a leading day name. It picks the field order from the word count and the first
 * character, converts each field with the small helpers below, and finally range-checks the
 * result. All intermediate pieces are views into the caller's header text; only the returned
 * `UtcTime` is independent of it.
 */
#include "httpdate.h"

#include <array>
#include <cstddef>
#include <vector>

namespace vantor::timesync {

namespace {

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Folds only ASCII letters, so any other byte must match exactly; different lengths never match.
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Plain scan from the left that returns the first match; the size check above keeps `i +
// what.size()` from starting past the end.
std::size_t findNoCase(std::string_view text, std::string_view what) {
    if (what.size() > text.size())
        return std::string_view::npos;
    for (std::size_t i = 0; i + what.size() <= text.size(); ++i) {
        if (equalsNoCase(text.substr(i, what.size()), what))
            return i;
    }
    return std::string_view::npos;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A run of 1 to `maxDigits` digits as a number; nothing for anything else.
std::optional<int> number(std::string_view text, std::size_t maxDigits) {
    // At most four digits are asked for here, so `value` stays at or below 9999 and cannot
    // overflow; signs and spaces are refused.
    if (text.empty() || text.size() > maxDigits)
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (!isDigit(c))
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

constexpr std::array<std::string_view, 12> kMonths = {
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december"};

// "Dec", "dec", "December" -> 12.
std::optional<int> monthNumber(std::string_view text) {
    for (std::size_t i = 0; i < kMonths.size(); ++i) {
        // An abbreviation must be exactly three letters: "Dec" matches, but "Sept" matches neither
        // the full name nor the short form.
        if (equalsNoCase(text, kMonths[i]) ||
            (text.size() == 3 && equalsNoCase(text, kMonths[i].substr(0, 3))))
            return static_cast<int>(i) + 1;
    }
    return std::nullopt;
}

constexpr std::array<std::string_view, 7> kDays = {"sunday",   "monday", "tuesday", "wednesday",
                                                   "thursday", "friday", "saturday"};

bool isDayName(std::string_view text) {
    for (std::string_view day : kDays) {
        if (equalsNoCase(text, day) || (text.size() == 3 && equalsNoCase(text, day.substr(0, 3))))
            return true;
    }
    return false;
}

// Keeps empty pieces: "06--26" gives three parts with an empty middle, and empty text gives one
// empty part, which `number` later rejects.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

// Runs of blanks collapse, so the padded "Dec  6" of the asctime form still gives two words.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !isBlank(text[i]))
            ++i;
        if (i > start)
            parts.push_back(text.substr(start, i - start));
    }
    return parts;
}

// "16:15:49" into `t`.
bool readClock(std::string_view text, UtcTime& t) {
    const std::vector<std::string_view> parts = split(text, ':');
    if (parts.size() != 3)
        return false;
    const auto h = number(parts[0], 2);
    const auto m = number(parts[1], 2);
    const auto s = number(parts[2], 2);
    // The hour may have one digit ("6:15:49"), but minutes and seconds must have two.
    if (!h || !m || !s || parts[1].size() != 2 || parts[2].size() != 2)
        return false;
    t.hour = *h;
    t.minute = *m;
    t.second = *s;
    return true;
}

bool isLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    static constexpr std::array<int, 12> kLength = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // `month` must already be 1-12; `valid` checks that before it calls this, relying on `&&`
    // short-circuiting.
    return month == 2 && isLeap(year) ? 29 : kLength[static_cast<std::size_t>(month - 1)];
}

bool valid(const UtcTime& t) {
    return t.year >= 1970 && t.year <= 9999 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
           t.day <= daysInMonth(t.year, t.month) && t.hour <= 23 && t.minute <= 59 &&
           t.second <= 59;
}

// A year of the older form with two digits: 70-99 are the 1900s, the rest the 2000s.
std::optional<int> year(std::string_view text) {
    if (text.size() == 4)
        return number(text, 4);
    if (text.size() == 2) {
        const auto y = number(text, 2);
        // "26" gives 2026, "70" gives 1970 and "69" gives 2069.
        if (y)
            return *y >= 70 ? 1900 + *y : 2000 + *y;
    }
    return std::nullopt;
}

} // namespace

std::string_view CutDateText(std::string_view headerValue) {
    std::string_view text = headerValue;
    // Only the first comma counts, so "Sunday, 06-Dec-26 16:15:49 GMT" leaves "06-Dec-26
    // 16:15:49".
    const std::size_t comma = text.find(',');
    if (comma != std::string_view::npos)
        text.remove_prefix(comma + 1);
    const std::size_t gmt = findNoCase(text, "GMT");
    if (gmt != std::string_view::npos)
        text = text.substr(0, gmt);
    return trim(text);
}

std::optional<UtcTime> ReadDateHeader(std::string_view headerValue) {
    std::vector<std::string_view> w = words(CutDateText(headerValue));
    // Without a comma the day name is still in front ("Sun Dec  6 16:15:49 2026").
    if (!w.empty() && isDayName(w.front()))
        w.erase(w.begin());

    // The parts of the date in whichever order the form has them.
    std::string_view day, month, yearText, clock;
    // `words` never yields an empty word, so `front()` is safe. A leading digit means the day
    // comes first; otherwise it is the asctime order with the month first.
    if (w.size() == 4 && isDigit(w[0].front())) {
        // 06 Dec 2026 16:15:49
        day = w[0], month = w[1], yearText = w[2], clock = w[3];
    } else if (w.size() == 4) {
        // Dec 6 16:15:49 2026
        month = w[0], day = w[1], clock = w[2], yearText = w[3];
    } else if (w.size() == 2) {
        // 06-Dec-26 16:15:49: the only form with a two-digit year
        const std::vector<std::string_view> parts = split(w[0], '-');
        // The dash form must split into exactly day, month and year; `year` still accepts four
        // digits here, so "06-Dec-2026" passes.
        if (parts.size() != 3)
            return std::nullopt;
        day = parts[0], month = parts[1], yearText = parts[2], clock = w[1];
    } else {
        return std::nullopt;
    }
    // Both four-word forms demand a four-digit year, so "06 Dec 26 16:15:49" is refused.
    if (w.size() == 4 && yearText.size() != 4)
        return std::nullopt;

    UtcTime t;
    const auto d = number(day, 2);
    const auto m = monthNumber(month);
    const auto y = year(yearText);
    if (!d || !m || !y || !readClock(clock, t))
        return std::nullopt;
    t.day = *d;
    t.month = *m;
    t.year = *y;
    // Catches what the parsers let through, such as 31 Feb, hour 24, minute 60 or a two-digit year
    // that maps below 1970.
    if (!valid(t))
        return std::nullopt;
    return t;
}

} // namespace vantor::timesync
