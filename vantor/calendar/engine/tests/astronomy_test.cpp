#include "astronomy.h"
#include "lunarcalendar.h"
#include "termtable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>

namespace astro = vantor::lunar::astro;
using vantor::lunar::SharedCalendar;
using vantor::lunar::TermName;

namespace {

TEST(AstronomyTest, JulianDayNumbersRoundTrip) {
    EXPECT_EQ(astro::JulianDayNumber(2000, 1, 1), 2451545);
    EXPECT_EQ(astro::JulianDayNumber(1582, 10, 15), 2299161);
    for (long jdn = astro::JulianDayNumber(1699, 1, 1); jdn <= astro::JulianDayNumber(2301, 12, 31);
         jdn += 37) {
        int y = 0, m = 0, d = 0;
        astro::CivilFromJulianDayNumber(jdn, y, m, d);
        ASSERT_EQ(astro::JulianDayNumber(y, m, d), jdn) << y << "-" << m << "-" << d;
    }
}

TEST(AstronomyTest, NewMoonSeriesMatchesWorkedExample) {
    // The new moon of February 1977 (lunation -283): 1977 Feb 18, 3h37m42s TT.
    EXPECT_NEAR(astro::NewMoonJde(-283), 2443192.65118, 0.00001);
}

TEST(AstronomyTest, DeltaTFollowsTheObservedValuesAndStaysContinuous) {
    struct Case {
        double year, seconds, tolerance;
    };
    // Observed values (seconds) where the polynomials are fitted to them.
    for (const Case& c : {Case{1900, -2.8, 0.5}, Case{1950, 29.1, 0.5}, Case{1975, 45.5, 0.5},
                          Case{2000, 63.8, 0.5}, Case{1800, 13.7, 0.5}}) {
        EXPECT_NEAR(astro::DeltaTSeconds(c.year), c.seconds, c.tolerance) << c.year;
    }
    // No jumps where one polynomial hands over to the next.
    for (double year : {1600.0, 1700.0, 1800.0, 1860.0, 1900.0, 1920.0, 1941.0, 1961.0, 1986.0,
                        2005.0, 2050.0, 2150.0}) {
        EXPECT_NEAR(astro::DeltaTSeconds(year - 1e-6), astro::DeltaTSeconds(year), 1.0) << year;
    }
}

TEST(AstronomyTest, BeijingTimeIsLocalMeanTimeBefore1929) {
    // 1928-12-30 16:10 UT is 23:55:40 local mean time of the same day, but 00:10 of
    // 12-31 in UTC+8; from 1929 on UTC+8 applies.
    const double lateIn1928 = astro::JulianDayNumber(1928, 12, 30) - 0.5 + (16 * 60 + 10) / 1440.0;
    EXPECT_EQ(astro::BeijingDay(lateIn1928), astro::JulianDayNumber(1928, 12, 30));
    const double lateIn1929 = astro::JulianDayNumber(1929, 12, 31) - 0.5 + (16 * 60 + 10) / 1440.0;
    EXPECT_EQ(astro::BeijingDay(lateIn1929), astro::JulianDayNumber(1930, 1, 1));
    EXPECT_NEAR(astro::BeijingOffsetDays(lateIn1928) * 86400, 7 * 3600 + 45 * 60 + 40, 1e-6);
}

TEST(AstronomyTest, SolarTermsAtPublishedBeijingTimes) {
    // Beijing times as published to the minute; the theory is good to well under a minute,
    // so a printed minute may differ by one where the instant lies near a half minute.
    struct Case {
        int year;
        int index;
        const char* name;
        int month, day, hour, minute;
    };
    const Case cases[] = {
        {2000, 5, "春分", 3, 20, 15, 35},   {2000, 23, "冬至", 12, 21, 21, 37},
        {2021, 23, "冬至", 12, 21, 23, 59}, {2024, 2, "立春", 2, 4, 16, 27},
        {2024, 5, "春分", 3, 20, 11, 6},    {2024, 11, "夏至", 6, 21, 4, 51},
        {2024, 17, "秋分", 9, 22, 20, 44},  {2024, 23, "冬至", 12, 21, 17, 21},
        {2025, 2, "立春", 2, 3, 22, 10},    {2025, 23, "冬至", 12, 21, 23, 3},
        {2026, 2, "立春", 2, 4, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + " " + c.name);
        const auto terms = SharedCalendar().SolarTerms(c.year);
        ASSERT_EQ(terms.size(), 24u);
        const auto& t = terms[c.index];
        EXPECT_EQ(TermName(t.index), c.name);
        EXPECT_EQ(t.month, c.month);
        EXPECT_EQ(t.day, c.day); // the day must be exact, even for 23:59
        const int minute = vantor::lunar::RoundedMinute(t);
        EXPECT_LE(std::abs(minute - (c.hour * 60 + c.minute)), 1)
            << "got " << minute / 60 << ":" << minute % 60;
    }
}

TEST(AstronomyTest, SolarTermsComeInOrderAboutFifteenDaysApart) {
    for (int year : {1700, 1901, 2057, 2100, 2300}) {
        const auto terms = SharedCalendar().SolarTerms(year);
        ASSERT_EQ(terms.size(), 24u) << year;
        EXPECT_EQ(terms.front().month, 1) << year;
        EXPECT_EQ(terms.back().month, 12) << year;
        for (int i = 1; i < 24; ++i) {
            const double gap = terms[i].jd - terms[i - 1].jd;
            EXPECT_GT(gap, 14.7) << year << " " << i;
            EXPECT_LT(gap, 15.8) << year << " " << i;
        }
    }
}

TEST(AstronomyTest, RoundedMinuteNeverLeavesTheDay) {
    vantor::lunar::SolarTermTime t;
    t.hour = 23, t.minute = 59, t.second = 45;
    EXPECT_EQ(vantor::lunar::RoundedMinute(t), 23 * 60 + 59);
    t.hour = 4, t.minute = 50, t.second = 30;
    EXPECT_EQ(vantor::lunar::RoundedMinute(t), 4 * 60 + 51);
    t.second = 29;
    EXPECT_EQ(vantor::lunar::RoundedMinute(t), 4 * 60 + 50);
}

} // namespace

// The solar terms read from the table made at build time are the computed ones, to the bit,
// in every tabulated year; outside the table nothing is read.
TEST(SolarTermTable, HoldsExactlyWhatIsComputed) {
    using vantor::lunar::TabulatedTermJd;
    int differing = 0;
    for (int year = vantor::lunar::kTermTableFirst; year <= vantor::lunar::kTermTableLast; ++year) {
        for (int index = 0; index < 24; ++index) {
            const std::optional<double> read = TabulatedTermJd(year, index);
            ASSERT_TRUE(read.has_value()) << year << " " << index;
            if (*read != vantor::lunar::astro::SolarTermJd(year, index))
                ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
    for (const auto& [year, index] : {std::pair{1898, 0}, {2102, 0}, {2000, -1}, {2000, 24}})
        EXPECT_FALSE(TabulatedTermJd(year, index).has_value()) << year << " " << index;
}
