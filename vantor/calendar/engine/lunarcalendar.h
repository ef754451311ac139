#pragma once

// The Chinese lunisolar calendar, computed from the astronomy in astronomy.h: months begin on
// the Beijing civil day of new moon, the month holding the winter solstice is the eleventh,
// and in a solstice-to-solstice year of thirteen months the first month without a principal
// term is the leap month, numbered after the month before it.
//
// Each Gregorian year is computed once, on first use, into a table of its days; converting a
// date afterwards is a look-up. Plain C++ without Qt.

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vantor::lunar {

// The Gregorian years the calendar computes.
inline constexpr int kFirstYear = 1700;
inline constexpr int kLastYear = 2300;

// The lunar date of one civil day, with the names of the sexagenary cycle (0 = 甲子 ... 59 = 癸亥).
struct LunarDate {
    int year = 0;      // lunar year: the Gregorian year in which its first month begins
    int month = 0;     // 1 ... 12
    bool leap = false; // a leap month, numbered after the month before it
    int day = 0;       // 1 ... 30
    int monthDays = 0; // 29 or 30
    bool lastDayOfYear = false;
    int yearGanZhi = 0;  // of the lunar year (changes at the lunar new year)
    int monthGanZhi = 0; // of the solar month (changes at each sectional term: 立春, 惊蛰, ...)
    int dayGanZhi = 0;
    int term = -1; // the solar term that falls on this day (0 = 小寒 ... 23 = 冬至), or -1
};

// A solar term at its Beijing civil time.
struct SolarTermTime {
    int index = 0; // 0 = 小寒 ... 23 = 冬至
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    double jd = 0; // the instant, Julian date in UT
};

// The minute of the day (0 ... 1439) at which a term is shown: its time rounded to the nearest
// minute, as almanacs print it, but never past 23:59, so that the day shown stays the day on
// which the calendar puts the term.
int RoundedMinute(const SolarTermTime& term);

class LunarCalendar {
public:
    LunarCalendar();
    ~LunarCalendar();
    LunarCalendar(const LunarCalendar&) = delete;
    LunarCalendar& operator=(const LunarCalendar&) = delete;

    // The lunar date of a Gregorian date; nothing for an invalid date or one outside
    // kFirstYear ... kLastYear.
    std::optional<LunarDate> Convert(int year, int month, int day) const;

    // The 24 solar terms of a Gregorian year in order, 小寒 first; empty outside the range.
    std::vector<SolarTermTime> SolarTerms(int year) const;

    // The festivals of a day, traditional lunar ones first, then 清明, then Gregorian ones.
    std::vector<std::string> Festivals(int year, int month, int day) const;

    // Computes the year now, if not done yet (the first conversion of a year does this too).
    void Prepare(int year) const;

private:
    struct YearTable;
    struct Sui;

    const YearTable* Year(int year) const;
    const YearTable& BuildYear(int year) const; // under mutex_
    const Sui& SuiEnding(int year) const;       // under mutex_
    double TermJd(int year, int index) const;   // under mutex_

    mutable std::array<std::atomic<const YearTable*>, kLastYear - kFirstYear + 1> years_{};
    mutable std::vector<std::unique_ptr<YearTable>> owned_;
    mutable std::map<int, std::array<double, 24>> terms_;
    mutable std::map<int, std::unique_ptr<Sui>> suis_;
    mutable std::mutex mutex_;
};

// The calendar shared by the whole program.
const LunarCalendar& SharedCalendar();

// Whether a Gregorian date exists.
bool IsValidDate(int year, int month, int day);
int DaysInMonth(int year, int month);

// Names, in Chinese (UTF-8).
std::string GanZhiName(int index);           // "丙午"
std::string AnimalName(int ganZhiIndex);     // "马"
std::string MonthName(int month, bool leap); // "正月" ... "冬月", "腊月"; "闰四月"
std::string DayName(int day); // "初一" ... "初十", "十一" ... "二十", "廿一" ... "三十"
std::string TermName(int index); // "小寒" ... "冬至"

// The short text shown under a Gregorian day: its first festival, else its solar term, else the
// lunar day, or on the first day of a month the month's name ("闰" included). Empty outside
// the range.
std::string DayLabel(const LunarCalendar& calendar, int year, int month, int day);

// "丙午(马)年": the lunar year with its animal.
std::string DateText1(const LunarDate& date);
// "冬月初四", "闰四月初五": month and day.
std::string DateText2(const LunarDate& date);

} // namespace vantor::lunar
