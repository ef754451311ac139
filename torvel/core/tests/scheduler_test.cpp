#include "clock.h"
#include "scheduler.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using clocks::FakeClock;
using torvel::ActivationInput;
using torvel::FireActionFor;
using torvel::PowerAction;
using torvel::ShutdownScheduler;

namespace {

const QDate kDay(2026, 3, 2);

ActivationInput ClockInput(QString hour, QString minute, int index = 0) {
    ActivationInput in;
    in.clockMode = true;
    in.hourText = std::move(hour);
    in.minuteText = std::move(minute);
    in.delayHourText = QStringLiteral("0");
    in.delayMinuteText = QStringLiteral("5");
    in.actionIndex = index;
    in.actionText = index >= 0 ? torvel::ActionTexts().at(index) : QStringLiteral("关掉它");
    return in;
}

ActivationInput DelayInput(QString hours, QString minutes, int index = 0) {
    ActivationInput in = ClockInput(QStringLiteral("12"), QStringLiteral("0"), index);
    in.clockMode = false;
    in.delayHourText = std::move(hours);
    in.delayMinuteText = std::move(minutes);
    return in;
}

struct Fire {
    int tick;
    PowerAction action;
    bool operator==(const Fire&) const = default;
};

void PrintTo(const Fire& f, std::ostream* os) {
    *os << "tick " << f.tick << " action " << static_cast<int>(f.action);
}

struct ScheduleCase {
    const char* name;
    QTime activatedAt;
    ActivationInput input;
    int indexWhileArmed;  // the action list's index when the ticks come
    int firstTickAfterMs; // the timer's first tick after activation; then one every minute
    int ticks;
    QString status;
    std::vector<Fire> fires;
};

class ScheduleTable : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(ScheduleTable, FiresOnTheExpectedTicksOnly) {
    const ScheduleCase& c = GetParam();
    FakeClock clock(QDateTime(kDay, c.activatedAt));
    ShutdownScheduler scheduler(clock);

    const auto result = scheduler.Activate(c.input);
    EXPECT_EQ(result.status, c.status);
    EXPECT_TRUE(result.startTimer);
    EXPECT_FALSE(result.immediate.has_value());

    std::vector<Fire> fires;
    clock.Advance(c.firstTickAfterMs);
    for (int tick = 1; tick <= c.ticks; ++tick) {
        if (scheduler.Tick().fire)
            fires.push_back({tick, FireActionFor(c.indexWhileArmed)});
        clock.Advance(60'000);
    }
    EXPECT_EQ(fires, c.fires);
}

const PowerAction kShut = PowerAction::Shutdown;
const PowerAction kRestart = PowerAction::Restart;
const PowerAction kLogoff = PowerAction::Logoff;

INSTANTIATE_TEST_SUITE_P(
    Scheduler, ScheduleTable,
    ::testing::Values(ScheduleCase{"DefaultDelayFiresOnFifthTick",
                                   QTime(10, 0, 20),
                                   DelayInput("0", "5"),
                                   0,
                                   60'000,
                                   30,
                                   "5分钟后将执行定时关机操作！",
                                   {{5, kShut}}},
                      ScheduleCase{"CurrentMinuteWithTickInSameMinute",
                                   QTime(10, 0, 20),
                                   ClockInput("10", "0"),
                                   0,
                                   10'000,
                                   3,
                                   "10:00将执行定时关机操作！",
                                   {{1, kShut}}},
                      ScheduleCase{"CurrentMinuteFiresNextDay",
                                   QTime(10, 0, 20),
                                   ClockInput("10", "0"),
                                   0,
                                   60'000,
                                   1500,
                                   "10:00将执行定时关机操作！",
                                   {{1440, kShut}}},
                      ScheduleCase{"ZeroDelayNeverFires",
                                   QTime(10, 0, 0),
                                   DelayInput("0", "0"),
                                   0,
                                   60'000,
                                   2000,
                                   "0分钟后将执行定时关机操作！",
                                   {}},
                      ScheduleCase{"LongestListedDelay",
                                   QTime(10, 0, 0),
                                   DelayInput("24", "59"),
                                   0,
                                   60'000,
                                   1600,
                                   "1499分钟后将执行定时关机操作！",
                                   {{1499, kShut}}},
                      ScheduleCase{"ActionChangedWhileArmed",
                                   QTime(10, 0, 0),
                                   DelayInput("0", "3"),
                                   1,
                                   60'000,
                                   10,
                                   "3分钟后将执行定时关机操作！",
                                   {{3, kRestart}}},
                      ScheduleCase{"TypedActionLogsOff",
                                   QTime(10, 0, 0),
                                   DelayInput("0", "2", -1),
                                   -1,
                                   60'000,
                                   10,
                                   "2分钟后将执行关掉它操作！",
                                   {{2, kLogoff}}},
                      ScheduleCase{"ImmediateEntrySelectedLaterDoesItsOwnAction",
                                   QTime(10, 0, 0),
                                   DelayInput("0", "2"),
                                   4,
                                   60'000,
                                   10,
                                   "2分钟后将执行定时关机操作！",
                                   {{2, kRestart}}},
                      ScheduleCase{"TypedHourOutOfRangeNeverFires",
                                   QTime(10, 0, 0),
                                   ClockInput("25", "0"),
                                   0,
                                   60'000,
                                   1500,
                                   "25:0将执行定时关机操作！",
                                   {}},
                      ScheduleCase{"SameClockMinuteTwiceADayApart",
                                   QTime(23, 58, 30),
                                   ClockInput("0", "1", 2),
                                   2,
                                   60'000,
                                   1500,
                                   "00:01将执行定时注销操作！",
                                   {{3, kLogoff}, {1443, kLogoff}}},
                      ScheduleCase{"SingleDigitsShownTwoDigits",
                                   QTime(6, 0, 0),
                                   ClockInput("7", "5"),
                                   0,
                                   60'000,
                                   70,
                                   "07:05将执行定时关机操作！",
                                   {{65, kShut}}},
                      ScheduleCase{"DelayInHoursAndFractions",
                                   QTime(6, 0, 0),
                                   DelayInput("1.9", " 1 0"),
                                   0,
                                   60'000,
                                   80,
                                   "70分钟后将执行定时关机操作！",
                                   {{70, kShut}}}),
    [](const ::testing::TestParamInfo<ScheduleCase>& info) { return info.param.name; });

TEST(Scheduler, CancelThenActivateCountsAgainFromZero) {
    FakeClock clock(QDateTime(kDay, QTime(9, 0)));
    ShutdownScheduler scheduler(clock);
    scheduler.Activate(DelayInput("0", "5"));
    for (int i = 0; i < 3; ++i) {
        clock.Advance(60'000);
        EXPECT_FALSE(scheduler.Tick().fire);
    }
    EXPECT_EQ(scheduler.Cancel(), QStringLiteral("定时已取消！"));
    EXPECT_EQ(scheduler.MinuteTicks(), 0);
    EXPECT_EQ(scheduler.TimerMode(), 2); // mode, target and delay stay as captured
    EXPECT_EQ(scheduler.DelayMinutes(), 5);

    scheduler.Activate(DelayInput("0", "5"));
    std::vector<int> fired;
    for (int tick = 1; tick <= 8; ++tick) {
        clock.Advance(60'000);
        if (scheduler.Tick().fire)
            fired.push_back(tick);
    }
    EXPECT_EQ(fired, std::vector<int>{5});
}

TEST(Scheduler, TicksBeforeActivationOnlyCount) {
    FakeClock clock(QDateTime(kDay, QTime(9, 0)));
    ShutdownScheduler scheduler(clock);
    for (int i = 0; i < 100; ++i) {
        clock.Advance(60'000);
        EXPECT_FALSE(scheduler.Tick().fire);
    }
    EXPECT_EQ(scheduler.MinuteTicks(), 100);
    EXPECT_EQ(scheduler.TimerMode(), 0);
}

TEST(Scheduler, ImmediateActionsActAtActivationInEitherMode) {
    FakeClock clock(QDateTime(kDay, QTime(9, 0)));
    ShutdownScheduler scheduler(clock);
    const std::pair<int, PowerAction> cases[] = {{3, kShut}, {4, kRestart}, {5, kLogoff}};
    for (const auto& [index, action] : cases) {
        for (bool clockMode : {true, false}) {
            ActivationInput in =
                clockMode ? ClockInput("9", "30", index) : DelayInput("0", "5", index);
            const auto result = scheduler.Activate(in);
            ASSERT_TRUE(result.immediate.has_value()) << index;
            EXPECT_EQ(*result.immediate, action);
            EXPECT_FALSE(result.startTimer);
            EXPECT_EQ(result.status, clockMode ? "09:30将执行" + in.actionText + "操作！"
                                               : "5分钟后将执行" + in.actionText + "操作！");
        }
    }
}

// A timer that comes a little late can step over a whole minute, and one that comes early can
// tick twice in a minute: the target minute still fires exactly once.
TEST(Scheduler, ClockTargetSurvivesTimerJitter) {
    FakeClock clock(QDateTime(kDay, QTime(11, 58, 59, 990)));
    ShutdownScheduler scheduler(clock);
    scheduler.Activate(ClockInput("12", "1"));
    const QTime ticks[] = {QTime(11, 59, 59, 990), QTime(12, 0, 59, 995), QTime(12, 2, 0, 5),
                           QTime(12, 2, 59, 990), QTime(12, 3, 0, 10)};
    int fires = 0;
    for (QTime t : ticks) {
        clock.Set(QDateTime(kDay, t));
        fires += scheduler.Tick().fire ? 1 : 0;
    }
    EXPECT_EQ(fires, 1);

    FakeClock clock2(QDateTime(kDay, QTime(11, 59, 0)));
    ShutdownScheduler twice(clock2);
    twice.Activate(ClockInput("12", "0"));
    int fires2 = 0;
    for (QTime t : {QTime(12, 0, 0, 5), QTime(12, 0, 59, 990), QTime(12, 1, 59, 990)}) {
        clock2.Set(QDateTime(kDay, t));
        fires2 += twice.Tick().fire ? 1 : 0;
    }
    EXPECT_EQ(fires2, 1);
}

TEST(Scheduler, TickCounterStopsAtItsLimitAndMatchesOnce) {
    FakeClock clock(QDateTime(kDay, QTime(0, 0)));
    ShutdownScheduler scheduler(clock);
    scheduler.Activate(DelayInput("546", "7")); // 32767 minutes
    ASSERT_EQ(scheduler.DelayMinutes(), 32767);
    std::vector<int> fired;
    for (int tick = 1; tick <= 32800; ++tick) {
        if (scheduler.Tick().fire)
            fired.push_back(tick);
    }
    EXPECT_EQ(fired, std::vector<int>{32767});
    EXPECT_EQ(scheduler.MinuteTicks(), 32767);
}

struct WarningCase {
    const char* name;
    ActivationInput input;
    // tick number → minutes warned; the due time is checked against the firing tick
    std::vector<std::pair<int, int>> warnings;
    int fireTick;
};

class WarningTable : public ::testing::TestWithParam<WarningCase> {};

TEST_P(WarningTable, WarnsFiveAndOneMinuteBeforeFiring) {
    const WarningCase& c = GetParam();
    FakeClock clock(QDateTime(kDay, QTime(8, 0, 30)));
    ShutdownScheduler scheduler(clock);
    scheduler.Activate(c.input);
    std::vector<std::pair<int, int>> warnings;
    QList<QDateTime> dues;
    int fireTick = 0;
    QDateTime fireTime;
    for (int tick = 1; tick <= 30; ++tick) {
        clock.Advance(60'000);
        const auto r = scheduler.Tick();
        if (r.warningMinutes) {
            warnings.emplace_back(tick, r.warningMinutes);
            dues << r.dueAt;
        }
        if (r.fire && !fireTick) {
            fireTick = tick;
            fireTime = clock.Now();
        }
    }
    EXPECT_EQ(warnings, c.warnings);
    EXPECT_EQ(fireTick, c.fireTick);
    for (const QDateTime& due : dues)
        EXPECT_EQ(due.toString("HH:mm"), fireTime.toString("HH:mm"));
}

INSTANTIATE_TEST_SUITE_P(
    Scheduler, WarningTable,
    ::testing::Values(WarningCase{"Delay", DelayInput("0", "12"), {{7, 5}, {11, 1}}, 12},
                      WarningCase{"DefaultDelayOnlyOneMinute", DelayInput("0", "5"), {{4, 1}}, 5},
                      WarningCase{"ClockTime", ClockInput("8", "10"), {{5, 5}, {9, 1}}, 10},
                      WarningCase{"ZeroDelayNone", DelayInput("0", "0"), {}, 0}),
    [](const ::testing::TestParamInfo<WarningCase>& info) { return info.param.name; });

TEST(Scheduler, WholeNumberReadsLikeTheListTexts) {
    const std::pair<const char*, double> cases[] = {
        {"5", 5},      {" 1 2 ", 12}, {"1.9", 1}, {"-0.5", -1}, {"abc", 0}, {"12abc", 12},
        {"1e3", 1000}, {"", 0},       {"+3", 3},  {".5", 0},    {"5分", 5}, {"1e", 1}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(ShutdownScheduler::WholeNumber(QString::fromUtf8(text)), value) << text;
}

TEST(Scheduler, ProblemRefusesTargetsThatCanNeverFire) {
    struct Case {
        const char* name;
        ActivationInput input;
        bool refused;
    };
    const Case cases[] = {
        {"listed time", ClockInput("23", "59"), false},
        {"hour 25", ClockInput("25", "0"), true},
        {"minute 70", ClockInput("7", "70"), true},
        {"letters", ClockInput("ab", "5"), true},
        {"empty minute", ClockInput("7", ""), true},
        {"zero delay", DelayInput("0", "0"), true},
        {"negative delay", DelayInput("-1", "0"), true},
        {"largest 16-bit delay", DelayInput("546", "7"), false},
        {"beyond 16 bits", DelayInput("546", "8"), true},
        {"huge exponent", DelayInput("1e300", "0"), true},
        {"infinities that add up to no number", DelayInput("1e999", "-1e999"), true},
        {"infinity of minutes", DelayInput("0", "1e999"), true},
        {"huge values that cancel out", DelayInput("100000000", "-5999999990"), true},
        {"negative hours made up by minutes", DelayInput("-1", "120"), true},
        {"typed minutes beyond the list", DelayInput("0", "90"), false},
        {"immediate ignores fields", DelayInput("0", "0", 3), false},
        {"clock mode ignores delay",
         [] {
             ActivationInput in = ClockInput("7", "5");
             in.delayHourText = "99999";
             return in;
         }(),
         false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShutdownScheduler::Problem(c.input).has_value(), c.refused) << c.name;
}

} // namespace
