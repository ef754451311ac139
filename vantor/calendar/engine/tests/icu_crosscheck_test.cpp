// A second opinion: ICU's Chinese calendar over every day of 1901-2100. ICU computes its new
// moons and terms with a low-precision theory and in UTC+8 for every year, so it differs from
// this calendar on a few hundred days. Each stretch where the two differ is listed here with
// the astronomical fact that decides it: an event within minutes of Beijing midnight, which
// this calendar places on the correct side.

#include "astronomy.h"
#include "lunarcalendar.h"

#include <gtest/gtest.h>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace vantor::lunar;

namespace {

struct Ymd {
    int y, m, d;
    long Jdn() const { return astro::JulianDayNumber(y, m, d); }
};

std::string Str(long jdn) {
    int y = 0, m = 0, d = 0;
    astro::CivilFromJulianDayNumber(jdn, y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return buf;
}

enum class Cause {
    NewMoon,       // the new moon of the month's first day is minutes from midnight
    PrincipalTerm, // a principal term minutes after midnight on a new moon's day moves the leap
                   // month
};

struct Disagreement {
    Ymd first, last; // the stretch of days on which ICU differs
    Cause cause;
    Ymd eventDay; // the civil day at whose midnight the deciding event lies
    const char* why;
};

const Disagreement kDisagreements[] = {
    {{1906, 4, 23},
     {1906, 5, 22},
     Cause::NewMoon,
     {1906, 4, 24},
     "new moon 23:52 local mean time on 04-23, already 04-24 in the UTC+8 that ICU uses"},
    {{1917, 3, 23},
     {1917, 5, 20},
     Cause::PrincipalTerm,
     {1917, 4, 21},
     "谷雨 00:03 on 04-21, the day of new moon: the month from 03-23 has no principal term, leap "
     "2nd"},
    {{1922, 6, 25},
     {1922, 8, 22},
     Cause::PrincipalTerm,
     {1922, 7, 24},
     "大暑 00:05 on 07-24, the day of new moon: the month from 06-25 has no principal term, leap "
     "5th"},
    {{1954, 2, 3},
     {1954, 3, 4},
     Cause::NewMoon,
     {1954, 2, 4},
     "new moon 23:55 on 02-03: 春节 02-03"},
    {{1955, 2, 22}, {1955, 3, 23}, Cause::NewMoon, {1955, 2, 23}, "new moon 23:54 on 02-22"},
    {{1987, 7, 26},
     {1987, 9, 22},
     Cause::PrincipalTerm,
     {1987, 8, 24},
     "处暑 00:09 on 08-24, the day of new moon: the month from 07-26 has no principal term, leap "
     "6th"},
    {{1999, 1, 17}, {1999, 2, 15}, Cause::NewMoon, {1999, 1, 18}, "new moon 23:46 on 01-17"},
    {{2012, 8, 17}, {2012, 9, 15}, Cause::NewMoon, {2012, 8, 18}, "new moon 23:54 on 08-17"},
    {{2018, 11, 7}, {2018, 12, 6}, Cause::NewMoon, {2018, 11, 8}, "new moon 00:02 on 11-08"},
    {{2027, 2, 6},
     {2027, 3, 7},
     Cause::NewMoon,
     {2027, 2, 7},
     "new moon 23:56 on 02-06: 春节 02-06"},
    {{2030, 2, 2},
     {2030, 3, 3},
     Cause::NewMoon,
     {2030, 2, 3},
     "new moon 00:07 on 02-03: 春节 02-03"},
    {{2057, 9, 28},
     {2057, 10, 27},
     Cause::NewMoon,
     {2057, 9, 29},
     "new moon seconds before midnight on 09-28 with the predicted Delta T"},
    {{2070, 3, 12}, {2070, 4, 10}, Cause::NewMoon, {2070, 3, 13}, "new moon 23:52 on 03-12"},
};

// Minutes from the Beijing midnight that begins `day` to the instant `jd`.
double MinutesFromMidnight(double jd, long day) {
    const double midnight = day - 0.5; // in Beijing civil time
    return (jd + astro::BeijingOffsetDays(jd) - midnight) * 1440.0;
}

TEST(IcuCrosscheckTest, EveryDay1901To2100AgreesExceptWhereTheAstronomyDecides) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> icuCalendar(icu::Calendar::createInstance(
        icu::TimeZone::getGMT()->clone(), icu::Locale("zh@calendar=chinese"), status));
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);

    std::vector<std::pair<long, long>> stretches; // where ICU differs
    const long first = Ymd{1901, 1, 1}.Jdn();
    const long last = Ymd{2100, 12, 31}.Jdn();
    for (long jdn = first; jdn <= last; ++jdn) {
        int y = 0, m = 0, d = 0;
        astro::CivilFromJulianDayNumber(jdn, y, m, d);
        icuCalendar->setTime((static_cast<double>(jdn - 2440588) * 86400.0 + 43200.0) * 1000.0,
                             status);
        // ICU's extended year of the Chinese calendar is the Gregorian year plus 2637.
        const int year = icuCalendar->get(UCAL_EXTENDED_YEAR, status) - 2637;
        const int month = icuCalendar->get(UCAL_MONTH, status) + 1;
        const bool leap = icuCalendar->get(UCAL_IS_LEAP_MONTH, status) != 0;
        const int day = icuCalendar->get(UCAL_DATE, status);
        ASSERT_TRUE(U_SUCCESS(status)) << Str(jdn);

        const LunarDate ours = SharedCalendar().Convert(y, m, d).value();
        const bool same =
            ours.year == year && ours.month == month && ours.leap == leap && ours.day == day;
        if (!same) {
            if (!stretches.empty() && stretches.back().second == jdn - 1)
                stretches.back().second = jdn;
            else
                stretches.emplace_back(jdn, jdn);
        }
    }

    std::vector<std::pair<long, long>> expected;
    for (const Disagreement& e : kDisagreements)
        expected.emplace_back(e.first.Jdn(), e.last.Jdn());
    std::string found;
    for (const auto& [from, to] : stretches)
        found += Str(from) + ".." + Str(to) + " ";
    EXPECT_EQ(stretches, expected) << "ICU differs on " << found;
}

TEST(IcuCrosscheckTest, EachDisagreementIsDecidedByAnEventMinutesFromMidnight) {
    for (const Disagreement& e : kDisagreements) {
        SCOPED_TRACE(Str(e.first.Jdn()) + ": " + e.why);
        const long day = e.eventDay.Jdn();
        if (e.cause == Cause::NewMoon) {
            const double jd = astro::NewMoonJd(astro::NearestLunation(day - 0.5));
            const double minutes = MinutesFromMidnight(jd, day);
            EXPECT_LT(std::fabs(minutes), 15.0);
            // The month begins on the civil day in which the new moon falls.
            const long monthStart = minutes < 0 ? day - 1 : day;
            int y = 0, m = 0, d = 0;
            astro::CivilFromJulianDayNumber(monthStart, y, m, d);
            EXPECT_EQ(SharedCalendar().Convert(y, m, d)->day, 1);
            astro::CivilFromJulianDayNumber(monthStart - 1, y, m, d);
            EXPECT_NE(SharedCalendar().Convert(y, m, d)->day, 1);
        } else {
            // A principal term just after midnight on the first day of a month, so the month
            // before it holds no principal term and is the leap month.
            int y = 0, m = 0, d = 0;
            astro::CivilFromJulianDayNumber(day, y, m, d);
            const LunarDate lunar = SharedCalendar().Convert(y, m, d).value();
            EXPECT_EQ(lunar.day, 1);
            ASSERT_GE(lunar.term, 0);
            EXPECT_EQ(lunar.term % 2, 1) << "not a principal term";
            const double jd = SharedCalendar().SolarTerms(y)[lunar.term].jd;
            const double minutes = MinutesFromMidnight(jd, day);
            EXPECT_GE(minutes, 0.0);
            EXPECT_LT(minutes, 15.0);
            astro::CivilFromJulianDayNumber(day - 1, y, m, d);
            EXPECT_TRUE(SharedCalendar().Convert(y, m, d)->leap);
        }
    }
}

} // namespace
