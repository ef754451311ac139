// Lunar conversion speed: every day of 1901-2100 converted
//   cold  - by a fresh calendar, so each year is computed on its first day;
//   warm  - again by the same calendar, each conversion a table look-up;
//   ICU   - by ICU's Chinese calendar (setTime and reading year, month, leap flag and day).
// Also the cost of one year computed alone (its neighbours not cached). Targets: warm at least
// 100 times faster than ICU, a cold year under a millisecond.

#include "astronomy.h"
#include "lunarcalendar.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

using Clock = std::chrono::steady_clock;
namespace lunar = vantor::lunar;

namespace {

struct Day {
    int y, m, d;
};

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

volatile long g_sink = 0; // keeps the conversions from being optimised away

} // namespace

int main() {
    std::vector<Day> days;
    const long first = lunar::astro::JulianDayNumber(1901, 1, 1);
    const long last = lunar::astro::JulianDayNumber(2100, 12, 31);
    for (long jdn = first; jdn <= last; ++jdn) {
        Day day{};
        lunar::astro::CivilFromJulianDayNumber(jdn, day.y, day.m, day.d);
        days.push_back(day);
    }
    const double n = static_cast<double>(days.size());

    // Cold: one fresh calendar walks the range, computing each year on first use.
    auto calendar = std::make_unique<lunar::LunarCalendar>();
    long sum = 0;
    auto start = Clock::now();
    for (const Day& day : days)
        sum += calendar->Convert(day.y, day.m, day.d)->day;
    const double cold = Seconds(Clock::now() - start);

    // Warm: the same walk again, several rounds, best round kept.
    double warm = 1e9;
    for (int round = 0; round < 5; ++round) {
        start = Clock::now();
        for (const Day& day : days)
            sum += calendar->Convert(day.y, day.m, day.d)->day;
        warm = std::min(warm, Seconds(Clock::now() - start));
    }

    // A year alone: a fresh calendar per year, nothing cached before.
    std::vector<double> alone;
    for (int year = 1901; year <= 2100; year += 7) {
        lunar::LunarCalendar fresh;
        start = Clock::now();
        fresh.Prepare(year);
        alone.push_back(Seconds(Clock::now() - start));
    }
    std::sort(alone.begin(), alone.end());

    // ICU over the same days.
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> icuCalendar(icu::Calendar::createInstance(
        icu::TimeZone::getGMT()->clone(), icu::Locale("zh@calendar=chinese"), status));
    if (U_FAILURE(status)) {
        std::fprintf(stderr, "ICU Chinese calendar unavailable: %s\n", u_errorName(status));
        return 1;
    }
    double icu = 1e9;
    for (int round = 0; round < 2; ++round) {
        start = Clock::now();
        long jdn = first;
        for (std::size_t i = 0; i < days.size(); ++i, ++jdn) {
            icuCalendar->setTime((static_cast<double>(jdn - 2440588) * 86400.0 + 43200.0) * 1000.0,
                                 status);
            sum += icuCalendar->get(UCAL_EXTENDED_YEAR, status) +
                   icuCalendar->get(UCAL_MONTH, status) +
                   icuCalendar->get(UCAL_IS_LEAP_MONTH, status) +
                   icuCalendar->get(UCAL_DATE, status);
        }
        icu = std::min(icu, Seconds(Clock::now() - start));
    }
    g_sink = sum;

    std::printf("days converted:            %.0f (1901-01-01 .. 2100-12-31)\n", n);
    std::printf("cold (first of each year): %10.1f ns/day   %.3f ms per year (200 years)\n",
                cold / n * 1e9, cold / 200 * 1e3);
    std::printf("warm (table look-up):      %10.1f ns/day\n", warm / n * 1e9);
    std::printf("ICU Chinese calendar:      %10.1f ns/day\n", icu / n * 1e9);
    std::printf("ICU / warm:                %10.1f x   (target >= 100)\n", icu / warm);
    std::printf("ICU / cold:                %10.1f x\n", icu / cold);
    std::printf("one year alone, cold:      median %.3f ms, worst %.3f ms   (target < 1 ms)\n",
                alone[alone.size() / 2] * 1e3, alone.back() * 1e3);
    return 0;
}
