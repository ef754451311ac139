#include "clock.h"

#include <gtest/gtest.h>

using clocks::DayWatch;
using clocks::FakeClock;

namespace {

QDateTime At(const char* text) {
    return QDateTime::fromString(text, Qt::ISODate);
}

// Time passing moves both clocks; a set wall clock leaves the steady one where it was.
TEST(FakeClock, MovesOnlyWhenTold) {
    FakeClock clock(At("2026-12-31T23:59:59"));
    EXPECT_EQ(clock.Now(), At("2026-12-31T23:59:59"));
    EXPECT_EQ(clock.SteadyMs(), 0);
    clock.Advance(1500);
    EXPECT_EQ(clock.Now(), At("2027-01-01T00:00:00.500"));
    EXPECT_EQ(clock.SteadyMs(), 1500);
    clock.Set(At("2026-06-01T08:00:00"));
    EXPECT_EQ(clock.Now(), At("2026-06-01T08:00:00"));
    EXPECT_EQ(clock.SteadyMs(), 1500);
}

TEST(CurrentClock, IsTheInstalledOneForItsScope) {
    FakeClock fake(At("2030-02-03T04:05:06"));
    {
        clocks::ScopedClock use(&fake);
        EXPECT_EQ(clocks::Now(), At("2030-02-03T04:05:06"));
        EXPECT_EQ(clocks::Today(), QDate(2030, 2, 3));
        EXPECT_EQ(clocks::TimeOfDay(), QTime(4, 5, 6));
    }
    EXPECT_NE(&clocks::Current(), &fake);
}

// Each tick of a window's timer: a new day is reported once, on its first tick, backwards too
// (a clock set back), with the day that was shown before.
TEST(DayWatch, ReportsEachNewDayOnce) {
    FakeClock clock(At("2026-12-12T23:59:58"));
    DayWatch days;
    days.Show(QDate(2026, 12, 12));
    struct Step {
        const char* now;
        const char* previousDay; // nullptr: the same day
    };
    const Step steps[] = {
        {"2026-12-12T23:59:59", nullptr}, {"2026-12-13T00:00:00", "2026-12-12"},
        {"2026-12-13T00:00:01", nullptr}, {"2026-12-10T12:00:00", "2026-12-13"},
        {"2026-12-10T12:00:01", nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.now);
        clock.Set(At(step.now));
        const DayWatch::Tick tick = days.Next(clock);
        EXPECT_EQ(tick.now, At(step.now));
        EXPECT_EQ(tick.NewDay(), step.previousDay != nullptr);
        if (step.previousDay) {
            EXPECT_EQ(tick.previousDay, QDate::fromString(step.previousDay, Qt::ISODate));
        }
        EXPECT_EQ(days.Day(), At(step.now).date());
    }
}

} // namespace
