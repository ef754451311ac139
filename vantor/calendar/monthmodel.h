#pragma once

// What the month calendar shows, without any widget: the 42 day cells of a month page (Sunday
// first, six weeks), the short text under each day, and the details of a day. The lunar data
// come from the engine in engine/.

#include "holidays.h"

#include <QDate>
#include <QString>

#include <array>

namespace vantor {

struct DayCell {
    enum class Kind {
        LunarDay,   // "初四"
        MonthStart, // first day of a lunar month: the month's name, "闰四月"
        Term,       // a solar term, "冬至"
        Festival,   // "春节", "国庆节"
    };
    QDate date;
    bool inMonth = false; // false for the days of the neighbouring months
    bool weekend = false; // a Saturday or Sunday that is not a make-up workday
    bool today = false;
    QString label;
    Kind kind = Kind::LunarDay;
    // The holiday arrangement of the day (休 or 班 with the holiday's name).
    holidays::DayInfo holiday;
};

class MonthModel {
public:
    static constexpr int kRows = 6;
    static constexpr int kColumns = 7;
    using Page = std::array<DayCell, kRows * kColumns>;

    // The dates the calendar can show (Gregorian years 1700-2300).
    static bool InRange(const QDate& date);
    static QDate FirstDay() { return QDate(1700, 1, 1); }
    static QDate LastDay() { return QDate(2300, 12, 31); }

    // The page of a month; cells before FirstDay() or after LastDay() have an invalid date.
    // The arrangements come from `table` (the program's own when none is given).
    static Page Cells(int year, int month, const QDate& today,
                      const holidays::HolidayTable* table = nullptr);
    // Row-major index of a date on its own month's page.
    static int IndexOf(const QDate& date);

    // "丙午(马)年" and "冬月初四"; empty for a date the calendar cannot show.
    static QString DateText1(const QDate& date);
    static QString DateText2(const QDate& date);

    // Several lines: the date and weekday, the full lunar date, the sexagenary year, month and
    // day, the solar term of the day with its Beijing time, the festivals, the holiday
    // arrangement ("国庆节 休", or that the year's arrangement is not published yet).
    static QString Details(const QDate& date);

    // The line under the grid: "2026-10-01  农历八月廿一  国庆节 休" — the date, its lunar date,
    // the festival or solar term of the day, and its arrangement.
    static QString DetailLine(const QDate& date);
};

} // namespace vantor
