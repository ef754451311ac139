#include "astronomy.h"
#include "lunarcalendar.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace vantor::lunar;

namespace {

struct Ymd {
    int y, m, d;
};

std::string Str(const Ymd& d) {
    return std::to_string(d.y) + "-" + std::to_string(d.m) + "-" + std::to_string(d.d);
}

LunarDate At(const Ymd& d) {
    const auto lunar = SharedCalendar().Convert(d.y, d.m, d.d);
    EXPECT_TRUE(lunar.has_value()) << Str(d);
    return lunar.value_or(LunarDate{});
}

// The leap month of a lunar year (0 for none), found by walking its days.
int LeapMonthOf(int lunarYear) {
    int leap = 0;
    for (int y = lunarYear; y <= lunarYear + 1; ++y)
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= DaysInMonth(y, m); ++d) {
                const LunarDate l = At({y, m, d});
                if (l.year == lunarYear && l.leap)
                    leap = l.month;
            }
    return leap;
}

TEST(LunarCalendarTest, TextsOfKnownDays) {
    struct Case {
        Ymd date;
        const char* text1;
        const char* text2;
    };
    const Case cases[] = {
        {{2026, 12, 12}, "丙午(马)年", "冬月初四"},   {{2012, 5, 25}, "壬辰(龙)年", "闰四月初五"},
        {{2026, 2, 16}, "乙巳(蛇)年", "腊月廿九"}, // the year changes at 春节, not at 立春
        {{2026, 2, 17}, "丙午(马)年", "正月初一"},    {{2030, 2, 2}, "己酉(鸡)年", "腊月三十"},
        {{2033, 12, 22}, "癸丑(牛)年", "闰冬月初一"}, {{2000, 2, 14}, "庚辰(龙)年", "正月初十"},
        {{2000, 2, 24}, "庚辰(龙)年", "正月二十"},    {{2000, 2, 15}, "庚辰(龙)年", "正月十一"},
        {{2000, 2, 25}, "庚辰(龙)年", "正月廿一"},    {{1901, 1, 1}, "庚子(鼠)年", "冬月十一"},
        {{2100, 12, 31}, "庚申(猴)年", "腊月初一"},
    };
    for (const Case& c : cases) {
        const LunarDate l = At(c.date);
        EXPECT_EQ(DateText1(l), c.text1) << Str(c.date);
        EXPECT_EQ(DateText2(l), c.text2) << Str(c.date);
    }
}

TEST(LunarCalendarTest, LunarNewYears) {
    // 春节 of years across the range, from published almanacs.
    const Ymd newYears[] = {
        {1901, 2, 19}, {1912, 2, 18}, {1920, 2, 20}, {1930, 1, 30}, {1940, 2, 8},  {1949, 1, 29},
        {1950, 2, 17}, {1954, 2, 3},  {1960, 1, 28}, {1970, 2, 6},  {1976, 1, 31}, {1980, 2, 16},
        {1985, 2, 20}, {1990, 1, 27}, {1995, 1, 31}, {2000, 2, 5},  {2001, 1, 24}, {2004, 1, 22},
        {2005, 2, 9},  {2008, 2, 7},  {2010, 2, 14}, {2012, 1, 23}, {2015, 2, 19}, {2016, 2, 8},
        {2017, 1, 28}, {2018, 2, 16}, {2019, 2, 5},  {2020, 1, 25}, {2021, 2, 12}, {2022, 2, 1},
        {2023, 1, 22}, {2024, 2, 10}, {2025, 1, 29}, {2026, 2, 17}, {2027, 2, 6},  {2028, 1, 26},
        {2030, 2, 3},  {2033, 1, 31}, {2050, 1, 23}, {2100, 2, 9},
    };
    for (const Ymd& d : newYears) {
        const LunarDate l = At(d);
        EXPECT_EQ(l.year, d.y) << Str(d);
        EXPECT_EQ(l.month, 1) << Str(d);
        EXPECT_FALSE(l.leap) << Str(d);
        EXPECT_EQ(l.day, 1) << Str(d);
        const auto festivals = SharedCalendar().Festivals(d.y, d.m, d.d);
        ASSERT_FALSE(festivals.empty()) << Str(d);
        EXPECT_EQ(festivals.front(), "春节") << Str(d);
    }
}

TEST(LunarCalendarTest, LeapMonthsOfRecentAndComingYears) {
    // Every lunar year 1982-2036; years not listed have no leap month.
    const std::map<int, int> leapMonths = {
        {1982, 4}, {1984, 10}, {1987, 6}, {1990, 5}, {1993, 3}, {1995, 8},  {1998, 5},
        {2001, 4}, {2004, 2},  {2006, 7}, {2009, 5}, {2012, 4}, {2014, 9},  {2017, 6},
        {2020, 4}, {2023, 2},  {2025, 6}, {2028, 5}, {2031, 3}, {2033, 11}, {2036, 6},
    };
    for (int year = 1982; year <= 2036; ++year) {
        const auto it = leapMonths.find(year);
        EXPECT_EQ(LeapMonthOf(year), it == leapMonths.end() ? 0 : it->second) << year;
    }
}

TEST(LunarCalendarTest, NewYearsEveIsTheLastDayOfTheYearWhetherTwentyNinthOrThirtieth) {
    struct Case {
        Ymd date;
        int day;
    };
    // 2025 to 2029 have no 30th of the twelfth month.
    const Case cases[] = {{{2025, 1, 28}, 29}, {{2026, 2, 16}, 29}, {{2027, 2, 5}, 29},
                          {{2028, 1, 25}, 29}, {{2029, 2, 12}, 29}, {{2030, 2, 2}, 30},
                          {{2024, 2, 9}, 30}};
    for (const Case& c : cases) {
        const LunarDate l = At(c.date);
        EXPECT_EQ(l.month, 12) << Str(c.date);
        EXPECT_EQ(l.day, c.day) << Str(c.date);
        EXPECT_TRUE(l.lastDayOfYear) << Str(c.date);
        const auto festivals = SharedCalendar().Festivals(c.date.y, c.date.m, c.date.d);
        EXPECT_EQ(festivals, std::vector<std::string>{"除夕"}) << Str(c.date);
        const LunarDate before = At({c.date.y, c.date.m, c.date.d - 1});
        EXPECT_FALSE(before.lastDayOfYear) << Str(c.date);
    }
}

TEST(LunarCalendarTest, SexagenaryNames) {
    struct Case {
        Ymd date;
        const char* year;
        const char* month;
        const char* day;
    };
    const Case cases[] = {
        {{1949, 10, 1}, "己丑", "癸酉", "甲子"},
        {{2000, 1, 1}, "己卯", "丙子", "戊午"},
        // The month's name changes on the day of 立春 (2026-02-04), the year's at 春节.
        {{2026, 2, 3}, "乙巳", "己丑", "戊申"},
        {{2026, 2, 4}, "乙巳", "庚寅", "己酉"},
        {{2026, 12, 12}, "丙午", "庚子", "庚申"},
        {{2026, 1, 4}, "乙巳", "戊子", "戊寅"}, // before 小寒: still the 子 month of 2025
        {{2026, 1, 5}, "乙巳", "己丑", "己卯"}, // 小寒
    };
    for (const Case& c : cases) {
        const LunarDate l = At(c.date);
        EXPECT_EQ(GanZhiName(l.yearGanZhi), c.year) << Str(c.date);
        EXPECT_EQ(GanZhiName(l.monthGanZhi), c.month) << Str(c.date);
        EXPECT_EQ(GanZhiName(l.dayGanZhi), c.day) << Str(c.date);
    }
    EXPECT_EQ(AnimalName(At({2026, 12, 12}).yearGanZhi), "马");
}

TEST(LunarCalendarTest, FestivalsOfTheDay) {
    struct Case {
        Ymd date;
        std::vector<std::string> festivals;
    };
    const Case cases[] = {
        {{2026, 3, 3}, {"元宵节"}},
        {{2026, 6, 19}, {"端午节"}},
        {{2026, 8, 19}, {"七夕"}},
        {{2026, 8, 27}, {"中元节"}},
        {{2026, 9, 25}, {"中秋节"}},
        {{2026, 10, 18}, {"重阳节"}},
        {{2026, 1, 26}, {"腊八节"}},
        {{2026, 2, 10}, {"小年"}},
        {{2026, 4, 5}, {"清明节"}},
        {{2026, 1, 1}, {"元旦"}},
        {{2026, 10, 1}, {"国庆节"}},
        {{2026, 9, 10}, {"教师节"}},
        {{2026, 5, 1}, {"劳动节"}},
        {{2026, 6, 1}, {"儿童节"}},
        {{2026, 3, 12}, {"植树节"}},
        {{2026, 3, 8}, {"妇女节"}},
        {{2026, 8, 1}, {"建军节"}},
        {{2026, 5, 4}, {"青年节"}},
        {{2026, 2, 14}, {"情人节"}},
        {{2026, 2, 17}, {"春节"}},
        {{2023, 10, 1}, {"国庆节"}}, // 2023-09-29 is 中秋节; nothing stacked on 10-01
        {{2020, 10, 1}, {"中秋节", "国庆节"}},
        {{2026, 12, 12}, {}},
        {{1949, 10, 1}, {}}, // kept from 1950 on
        {{1970, 3, 12}, {}}, // 植树节 from 1979
        {{2020, 6, 21}, {}}, // 闰四月初一 is no 端午 nor anything else
        {{2012, 5, 28}, {}}, // 闰四月初八
        {{2023, 4, 5}, {"清明节"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SharedCalendar().Festivals(c.date.y, c.date.m, c.date.d), c.festivals)
            << Str(c.date);
}

TEST(LunarCalendarTest, InvalidAndOutOfRangeDatesGiveNothing) {
    const Ymd bad[] = {{2026, 2, 29}, {2026, 13, 1},  {2026, 0, 10}, {2026, 4, 31},
                       {2026, 1, 0},  {1699, 12, 31}, {2301, 1, 1},  {-5, 1, 1}};
    for (const Ymd& d : bad) {
        EXPECT_FALSE(SharedCalendar().Convert(d.y, d.m, d.d).has_value()) << Str(d);
        EXPECT_TRUE(SharedCalendar().Festivals(d.y, d.m, d.d).empty()) << Str(d);
    }
    EXPECT_TRUE(SharedCalendar().SolarTerms(1699).empty());
    EXPECT_TRUE(SharedCalendar().Convert(2024, 2, 29).has_value());
    EXPECT_TRUE(SharedCalendar().Convert(1700, 1, 1).has_value());
    EXPECT_TRUE(SharedCalendar().Convert(2300, 12, 31).has_value());
    EXPECT_EQ(MonthName(13, false), "");
    EXPECT_EQ(DayName(31), "");
    EXPECT_EQ(TermName(24), "");
}

TEST(LunarCalendarTest, YearsComputedInAnyOrderGiveTheSameDays) {
    // Each year leans on its neighbours' solstices and months; the cache must not make a
    // year depend on which years happened to be computed before it.
    LunarCalendar forward, backward;
    for (int year = 1990; year <= 2040; ++year)
        forward.Prepare(year);
    for (int year = 2040; year >= 1990; --year)
        backward.Prepare(year);
    LunarCalendar alone;
    for (long jdn = astro::JulianDayNumber(1990, 1, 1); jdn <= astro::JulianDayNumber(2040, 12, 31);
         ++jdn) {
        int y = 0, m = 0, d = 0;
        astro::CivilFromJulianDayNumber(jdn, y, m, d);
        const LunarDate a = *forward.Convert(y, m, d);
        const LunarDate b = *backward.Convert(y, m, d);
        ASSERT_TRUE(a.year == b.year && a.month == b.month && a.leap == b.leap && a.day == b.day &&
                    a.monthDays == b.monthDays && a.term == b.term &&
                    a.lastDayOfYear == b.lastDayOfYear && a.monthGanZhi == b.monthGanZhi)
            << Str({y, m, d});
    }
    // A year computed with nothing around it, across the 2033 leap eleventh month.
    EXPECT_EQ(DateText2(*alone.Convert(2034, 1, 1)), "闰冬月十一");
    EXPECT_EQ(DateText2(*alone.Convert(2033, 12, 21)), "冬月三十");
}

TEST(LunarCalendarTest, EveryDayFrom1700To2300FollowsTheMonthRules) {
    // Walks the whole range day by day: days count up to the month's length, months follow
    // each other by number with at most one leap month a year, a lunar year has 12 or 13
    // months and ends on the eve of 春节, and each solar term falls on exactly one day.
    LunarCalendar calendar; // its own cache: also proves the years link up when built in turn
    LunarDate prev = *calendar.Convert(1700, 1, 1);
    int monthsInYear = 0, leapsInYear = 0, termsInYear = 0;
    bool wholeYear = false; // the lunar year the walk starts in is only partly walked
    const long first = astro::JulianDayNumber(1700, 1, 2);
    const long last = astro::JulianDayNumber(2300, 12, 31);
    for (long jdn = first; jdn <= last; ++jdn) {
        int y = 0, m = 0, d = 0;
        astro::CivilFromJulianDayNumber(jdn, y, m, d);
        const LunarDate cur = *calendar.Convert(y, m, d);
        const std::string where = Str({y, m, d});
        ASSERT_TRUE(cur.monthDays == 29 || cur.monthDays == 30) << where;
        if (cur.day != 1) {
            ASSERT_EQ(cur.day, prev.day + 1) << where;
            ASSERT_EQ(cur.month, prev.month) << where;
            ASSERT_EQ(cur.leap, prev.leap) << where;
            ASSERT_EQ(cur.year, prev.year) << where;
            ASSERT_FALSE(prev.lastDayOfYear) << where;
        } else {
            ASSERT_EQ(prev.day, prev.monthDays) << where;
            if (cur.leap) {
                ASSERT_EQ(cur.month, prev.month) << where;
                ASSERT_FALSE(prev.leap) << where;
                ++leapsInYear;
            } else {
                ASSERT_EQ(cur.month, prev.month % 12 + 1) << where;
            }
            if (cur.month == 1 && !cur.leap) {
                ASSERT_TRUE(prev.lastDayOfYear) << where;
                ASSERT_EQ(cur.year, prev.year + 1) << where;
                if (wholeYear) {
                    ASSERT_TRUE(monthsInYear == 12 || monthsInYear == 13) << where;
                    ASSERT_EQ(monthsInYear - 12, leapsInYear) << where;
                }
                monthsInYear = 0;
                leapsInYear = 0;
                wholeYear = true;
            }
            ++monthsInYear;
        }
        if (m == 1 && d == 1) {
            ASSERT_TRUE(termsInYear == 24 || y == 1700) << where;
            termsInYear = 0;
        }
        if (cur.term >= 0)
            ++termsInYear;
        ASSERT_EQ(cur.dayGanZhi, (prev.dayGanZhi + 1) % 60) << where;
        prev = cur;
    }
}

} // namespace
