/*
 * Tests ReminderScheduler against a temporary memo book and a FakeClock, with no real waiting
 * except in one test. Each test appends memos with AppendAgendaItem, sets the clock to chosen
 * wall-clock moments and calls Check. A RecordingNotifier collects each shown reminder as "title @
 * occurrence key", and the test takes and compares that list after each step. CheckAt builds a
 * fresh scheduler for every call to stand for a restart, so between runs only the file carries
 * what was already shown.
 */
#include "notefiles.h"
#include "notifier.h"
#include "scheduler.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace vantor::agenda;
using namespace vantor::reminders;
using clocks::FakeClock;

namespace {

// Records what it was asked to show, as "memo title @ due moment".
class RecordingNotifier : public Notifier {
public:
    void Show(const Reminder& r) override {
        // The key of dueAt has the form "2026-12-12T14:30:00", which the expected strings below
        // spell out.
        shown << QStringLiteral("%1 @ %2").arg(r.item.title, OccurrenceKey(r.dueAt));
    }
    // Empties the list as it returns it, so each comparison sees only what was shown since the
    // last Take.
    QStringList Take() { return std::exchange(shown, {}); }
    QStringList shown;
};

QDateTime At(int y, int m, int d, int h, int min, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

class Reminders : public notefiles::NoteFileTest {
protected:
    qint64 Add(QDate date, std::optional<QTime> time, const char* title, bool remind = true,
               Repeat repeat = Repeat::None) {
        AgendaItem item;
        item.date = date;
        item.time = time;
        item.title = QString::fromUtf8(title);
        item.remind = remind;
        item.repeat = repeat;
        auto id = AppendAgendaItem(path_, item);
        EXPECT_TRUE(id.ok());
        // On failure the EXPECT has already failed the test, and 0 lets the test carry on.
        return id.ok() ? *id : 0;
    }

    // A program run: a fresh scheduler on the same file, as after a restart.
    int CheckAt(const QDateTime& now) {
        // The clock and scheduler die when the call returns. notifier_ outlives them, so a later
        // Take also sees what this run showed.
        FakeClock clock(now);
        ReminderScheduler scheduler(path_, clock, notifier_);
        return scheduler.Check();
    }

    RecordingNotifier notifier_;
};

} // namespace

TEST_F(Reminders, FireOnceAtTheirMinuteOrAtNineOnADayWithoutTime) {
    Add(QDate(2026, 12, 12), QTime(14, 30), "开会");
    Add(QDate(2026, 12, 12), std::nullopt, "交电费");
    Add(QDate(2026, 12, 12), QTime(10, 0), "不提示的", false);
    FakeClock clock(At(2026, 12, 12, 8, 59, 59));
    ReminderScheduler scheduler(path_, clock, notifier_);

    struct Step {
        QDateTime now;
        QStringList shown;
    };
    // A memo without a time comes at 09:00, and a timed one at its exact minute. A check later in
    // the same minute (09:00:30, 14:30:15) shows nothing again. The memo with remind set to false
    // never appears, and the next day brings nothing.
    const std::vector<Step> steps = {
        {At(2026, 12, 12, 8, 59, 59), {}},
        {At(2026, 12, 12, 9, 0, 0), {"交电费 @ 2026-12-12T09:00:00"}},
        {At(2026, 12, 12, 9, 0, 30), {}},
        {At(2026, 12, 12, 14, 29, 59), {}},
        {At(2026, 12, 12, 14, 30, 0), {"开会 @ 2026-12-12T14:30:00"}},
        {At(2026, 12, 12, 14, 30, 15), {}},
        {At(2026, 12, 13, 9, 0, 0), {}},
    };
    for (const Step& step : steps) {
        clock.Set(step.now);
        scheduler.Check();
        EXPECT_EQ(notifier_.Take(), step.shown) << qPrintable(step.now.toString(Qt::ISODate));
    }
}

TEST_F(Reminders, AreNotShownAgainAfterARestart) {
    const qint64 id = Add(QDate(2026, 12, 12), QTime(14, 30), "开会");
    // The first run shows the reminder and records it. The later runs are new schedulers, so they
    // can only skip it by reading the one memo_reminded row checked below.
    EXPECT_EQ(CheckAt(At(2026, 12, 12, 14, 30, 5)), 1);
    EXPECT_EQ(CheckAt(At(2026, 12, 12, 14, 31)), 0);
    EXPECT_EQ(CheckAt(At(2026, 12, 13, 8, 0)), 0);
    EXPECT_EQ(notefiles::Query(path_, "SELECT id || ' ' || occurrence FROM memo_reminded"),
              QStringList{QStringLiteral("%1 2026-12-12T14:30:00").arg(id)});
}

TEST_F(Reminders, MissedInTheLastSevenDaysAreShownAtStart) {
    Add(QDate(2026, 12, 4), std::nullopt, "八天前");
    Add(QDate(2026, 12, 5), QTime(20, 0), "七天前");
    Add(QDate(2026, 12, 11), QTime(23, 59), "昨天");
    Add(QDate(2026, 12, 12), QTime(18, 0), "今晚");
    // 冬月初三 2025 (2025-12-22) comes back on 冬月初三 2026: yesterday.
    Add(QDate(2025, 12, 22), std::nullopt, "农历生日", true, Repeat::YearlyLunar);
    // 11 December 2000, every year.
    Add(QDate(2000, 12, 11), QTime(7, 0), "纪念日", true, Repeat::YearlySolar);

    // At 12:00 on 12 December the look-back covers kMissedDays (7) days. 八天前 falls due on 12-04 at
    // 09:00, more than 7 days back, so it is left out. 今晚 at 18:00 is still to come. The four that
    // are shown come in order of their due moments.
    EXPECT_EQ(CheckAt(At(2026, 12, 12, 12, 0)), 4);
    EXPECT_EQ(notifier_.Take(),
              (QStringList{"七天前 @ 2026-12-05T20:00:00", "纪念日 @ 2026-12-11T07:00:00",
                           "农历生日 @ 2026-12-11T09:00:00", "昨天 @ 2026-12-11T23:59:00"}));
}

TEST_F(Reminders, FollowTheClockWhenItJumpsForwardAndBack) {
    Add(QDate(2026, 12, 12), QTime(14, 30), "开会");
    Add(QDate(2026, 12, 13), std::nullopt, "明天");
    Add(QDate(2026, 12, 25), std::nullopt, "圣诞");
    FakeClock clock(At(2026, 12, 12, 10, 0));
    ReminderScheduler scheduler(path_, clock, notifier_);
    scheduler.Start();
    EXPECT_EQ(notifier_.Take(), QStringList{});

    // A day forward (set by hand, or a long suspend): what fell due in between comes at once,
    // without waiting for the next periodic check.
    clock.Set(At(2026, 12, 13, 10, 0));
    // The wall clock jumped a day ahead, and this one call shows what fell due in between.
    scheduler.ClockChanged();
    EXPECT_EQ(notifier_.Take(),
              (QStringList{"开会 @ 2026-12-12T14:30:00", "明天 @ 2026-12-13T09:00:00"}));

    // Back to the morning before: nothing comes twice, also not when the time passes again.
    clock.Set(At(2026, 12, 12, 10, 0));
    // Going back and passing the same moments again shows nothing, because both occurrences are
    // already recorded as shown.
    scheduler.Check();
    clock.Set(At(2026, 12, 13, 9, 30));
    scheduler.Check();
    EXPECT_EQ(notifier_.Take(), QStringList{});

    // A month back and the days pass again: still nothing twice, and Christmas comes in its time.
    clock.Set(At(2026, 11, 12, 10, 0));
    // A month back followed by the jump to 12-25 shows only the Christmas memo. The earlier two
    // stay shown once.
    scheduler.Check();
    clock.Set(At(2026, 12, 25, 9, 0));
    scheduler.Check();
    EXPECT_EQ(notifier_.Take(), QStringList{"圣诞 @ 2026-12-25T09:00:00"});
}

TEST_F(Reminders, FollowEditsAndDeletesOfAPendingMemo) {
    const qint64 id = Add(QDate(2026, 12, 12), QTime(14, 30), "开会");
    const qint64 gone = Add(QDate(2026, 12, 12), QTime(15, 0), "取消了");
    FakeClock clock(At(2026, 12, 12, 10, 0));
    ReminderScheduler scheduler(path_, clock, notifier_);
    // This first check reads the book at 10:00. The edit and the delete after it must be seen by
    // later checks on the same scheduler.
    scheduler.Check();

    AgendaItem moved;
    moved.id = id;
    moved.date = QDate(2026, 12, 12);
    moved.time = QTime(16, 0);
    moved.title = QStringLiteral("开会（推迟）");
    moved.remind = true;
    ASSERT_TRUE(UpdateAgendaItem(path_, moved).ok());
    ASSERT_TRUE(vantor::memo::RemoveNote(path_, QString::number(gone)).ok());

    // At 15:30 neither the old 14:30 time nor the deleted 15:00 memo is shown.
    clock.Set(At(2026, 12, 12, 15, 30));
    scheduler.Check();
    EXPECT_EQ(notifier_.Take(), QStringList{});
    clock.Set(At(2026, 12, 12, 16, 0));
    scheduler.Check();
    EXPECT_EQ(notifier_.Take(), QStringList{"开会（推迟） @ 2026-12-12T16:00:00"});
}

TEST_F(Reminders, AMemoWrittenWhileRunningRemindsOnlyOfWhatIsToCome) {
    Add(QDate(2026, 12, 11), QTime(20, 0), "昨晚的，程序没开");
    FakeClock clock(At(2026, 12, 12, 10, 0, 30));
    ReminderScheduler scheduler(path_, clock, notifier_);
    scheduler.Check();
    // At the first check, yesterday's 20:00 memo falls inside the look-back and comes as missed.
    EXPECT_EQ(notifier_.Take(), QStringList{"昨晚的，程序没开 @ 2026-12-11T20:00:00"});

    // Written at 10:00 (or imported): this morning's and yesterday's are past, not missed; one
    // due this very minute and one due later still come.
    Add(QDate(2026, 12, 12), std::nullopt, "今天上午");
    Add(QDate(2026, 12, 11), QTime(15, 0), "昨天下午");
    Add(QDate(2026, 12, 12), QTime(10, 0), "就是现在");
    Add(QDate(2026, 12, 12), QTime(14, 30), "开会");
    scheduler.Check();
    // Only 就是现在 comes: it is due at 10:00 and the check is at 10:00:30, within that minute. 今天上午
    // (due 09:00) and 昨天下午 were already past when they were written.
    EXPECT_EQ(notifier_.Take(), QStringList{"就是现在 @ 2026-12-12T10:00:00"});
    clock.Set(At(2026, 12, 12, 14, 30));
    scheduler.Check();
    EXPECT_EQ(notifier_.Take(), QStringList{"开会 @ 2026-12-12T14:30:00"});
    // Nor do they come as missed after a restart.
    EXPECT_EQ(CheckAt(At(2026, 12, 12, 15, 0)), 0);
}

TEST(ReminderTimer, WakesAtTheNextFullMinuteButNeverSleepsLong) {
    RecordingNotifier notifier;
    struct Case {
        QTime now;
        int intervalMs;
    };
    // The expected values fit the rule "time to the next full minute plus 50 ms, at most 15000 and
    // at least 200". At 14:29:55.500 that is 4500 + 50 = 4550. At 14:29:59.990 it is 10 + 50 = 60,
    // raised to 200. At 14:29:00 it is 60050, capped at 15000. At 14:29:50 it is 10000 + 50 =
    // 10050.
    for (const Case& c : {Case{QTime(14, 29, 55, 500), 4550}, Case{QTime(14, 29, 59, 990), 200},
                          Case{QTime(14, 29, 0), 15000}, Case{QTime(14, 29, 50), 10050}}) {
        FakeClock clock(QDateTime(QDate(2026, 12, 12), c.now));
        // The path does not exist, and the interval here depends only on the clock.
        ReminderScheduler scheduler(QStringLiteral("/nonexistent/note.db"), clock, notifier);
        EXPECT_EQ(scheduler.NextIntervalMs(), c.intervalMs) << qPrintable(c.now.toString());
    }
}

namespace {

// The wall clock a fixed distance from the real one, moving with it.
class OffsetClock : public clocks::Clock {
public:
    // The offset is taken once, so Now moves with real time. SteadyMs counts from construction.
    explicit OffsetClock(const QDateTime& start)
        : offset_(QDateTime::currentDateTime().msecsTo(start)) {
        steady_.start();
    }
    QDateTime Now() const override { return QDateTime::currentDateTime().addMSecs(offset_); }
    qint64 SteadyMs() const override { return steady_.elapsed(); }

private:
    qint64 offset_;
    QElapsedTimer steady_;
};

} // namespace

TEST_F(Reminders, TheRunningTimerShowsAReminderWhenItsMinuteComes) {
    Add(QDate(2026, 12, 12), QTime(14, 30), "开会");
    // The clock starts 300 ms before 14:30, so the check at Start shows nothing, and only the
    // running timer can deliver the reminder within the 5 s wait.
    OffsetClock clock(At(2026, 12, 12, 14, 29, 59).addMSecs(700));
    ReminderScheduler scheduler(path_, clock, notifier_);
    QSignalSpy shown(&scheduler, &ReminderScheduler::shown);
    scheduler.Start();
    EXPECT_EQ(shown.count(), 0);
    ASSERT_TRUE(shown.wait(5000));
    EXPECT_EQ(notifier_.Take(), QStringList{"开会 @ 2026-12-12T14:30:00"});
    EXPECT_GE(clock.Now(), At(2026, 12, 12, 14, 30));
}

TEST_F(Reminders, AnOldMemoBookWithoutTheTableReadsAsNothingShown) {
    Add(QDate(2026, 12, 12), QTime(14, 30), "开会");
    // Appending a memo does not create memo_reminded, so this book looks like one from before the
    // table existed.
    EXPECT_EQ(
        notefiles::Query(path_, "SELECT count(*) FROM sqlite_master WHERE name = 'memo_reminded'"),
        QStringList{"0"});
    const auto shown = ReadShown(path_);
    ASSERT_TRUE(shown.ok());
    EXPECT_TRUE(shown->isEmpty());
    EXPECT_EQ(notefiles::RowCount(path_), 1);
    EXPECT_EQ(CheckAt(At(2026, 12, 12, 14, 30)), 1);
    // Showing and recording the reminder leaves the memo count unchanged.
    EXPECT_EQ(notefiles::RowCount(path_), 1);
}

TEST_F(Reminders, AMissingMemoBookShowsNothingAndDoesNotFail) {
    FakeClock clock(At(2026, 12, 12, 14, 30));
    ReminderScheduler scheduler(dir_.filePath(QStringLiteral("missing.db")), clock, notifier_);
    // A missing file gives 0 on every check and is not created by checking.
    EXPECT_EQ(scheduler.Check(), 0);
    EXPECT_EQ(scheduler.Check(), 0);
    EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("missing.db"))));

    // Once the file is there, it is read.
    Add(QDate(2026, 12, 12), QTime(14, 30), "开会");
    // The memo is written to the fixture's file and then moved to the watched name, and the next
    // check picks it up.
    ASSERT_TRUE(QFile::rename(path_, dir_.filePath(QStringLiteral("missing.db"))));
    EXPECT_EQ(scheduler.Check(), 1);
}
