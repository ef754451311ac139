// Times the reminder check that runs every few seconds while the program lives: once when the
// memo book changed since the last check (every memo and every shown mark is read again) and
// once when it did not (only the due occurrences of the last seven days are computed). Then the
// calendar file of the same memo book: writing it, and reading it into an empty memo book.

#include "agendastore.h"
#include "benchnotedb.h"
#include "icalendar.h"
#include "notifier.h"
#include "scheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vantor;
using namespace benchnotedb;

namespace {

constexpr int kMemos = 10000;
constexpr int kRepeating = 1000;
constexpr int kRounds = 30;

class FixedClock : public clocks::Clock {
public:
    explicit FixedClock(QDateTime now) : now_(std::move(now)) {}
    QDateTime Now() const override { return now_; }
    qint64 SteadyMs() const override { return 0; }

private:
    QDateTime now_;
};

class Silent : public reminders::Notifier {
public:
    void Show(const reminders::Reminder&) override { ++shown; }
    int shown = 0;
};

// 10,000 memos over about ten years, every other one reminding; 1,000 of them repeat every
// year, half by the solar and half by the lunar calendar. Written in one transaction.
bool fill(const QString& path, const QDate& today) {
    agenda::AgendaItem first;
    first.date = today.addYears(-1);
    first.repeat = agenda::Repeat::YearlySolar; // makes the rule table
    if (!agenda::AppendAgendaItem(path, first).ok())
        return false;
    auto filling = OpenForFilling(path);
    if (!filling)
        return false;
    auto memo = Prepare(*filling, "INSERT INTO beiwang (sdate, stitle, scontent, stip)"
                                  " VALUES (?1, ?2, '内容', ?3)");
    auto rule = Prepare(*filling, "INSERT INTO memo_repeat (id, rule, sdate) VALUES (?1, ?2, ?3)");
    bool ok = memo && rule;
    for (int i = 1; ok && i < kMemos; ++i) {
        const QString date = today.addDays(-(i % 3650)).toString(QStringLiteral("yyyy-MM-dd"));
        ok = Write(*memo, {date, QStringLiteral("备忘 %1").arg(i),
                           i % 2 ? QStringLiteral("是") : QStringLiteral("否")});
        if (ok && i % (kMemos / kRepeating) == 0) {
            // The rule keeps a copy of the date it was made for.
            ok = Write(*rule, {filling->db.lastInsertId(),
                               agenda::RepeatRuleText((i / 10) % 2 ? agenda::Repeat::YearlyLunar
                                                                   : agenda::Repeat::YearlySolar),
                               date});
        }
    }
    return Commit(*filling, ok);
}

template <typename F> double medianMs(F&& f) {
    std::vector<double> times;
    for (int i = 0; i < kRounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("note.db"));
    if (!MakeNoteDb(path))
        return 1;
    const QDate today(2026, 12, 12);
    if (!fill(path, today)) {
        std::fprintf(stderr, "could not fill %s\n", qPrintable(path));
        return 1;
    }
    // Past the day's reminders, so that the timed checks show and write nothing.
    FixedClock clock(QDateTime(today, QTime(23, 0)));
    Silent notifier;
    {
        reminders::ReminderScheduler first(path, clock, notifier);
        first.Check(); // shows and records what fell due in the last seven days
    }
    std::printf("reminder check, %d memos (%d repeating, half of all reminding), median of %d\n",
                kMemos, kRepeating, kRounds);
    std::printf("  shown at the first check (last 7 days): %d\n", notifier.shown);
    const double changed = medianMs([&] {
        reminders::ReminderScheduler scheduler(path, clock, notifier);
        scheduler.Check();
    });
    reminders::ReminderScheduler steady(path, clock, notifier);
    steady.Check();
    const double unchanged = medianMs([&] { steady.Check(); });
    std::printf("  check after the memo book changed: %.2f ms\n", changed);
    std::printf("  check of an unchanged memo book:   %.2f ms\n", unchanged);

    // Once each: the menu commands on the same memo book.
    const QString ics = dir.filePath(QStringLiteral("memos.ics"));
    QElapsedTimer timer;
    timer.start();
    const ical::FileOutcome exported = ical::ExportCalendarFile(path, ics, today);
    const double exportMs = timer.nsecsElapsed() / 1e6;
    const QString empty = dir.filePath(QStringLiteral("empty.db"));
    if (!exported.ok || !MakeNoteDb(empty))
        return 1;
    timer.restart();
    const ical::FileOutcome imported = ical::ImportCalendarFile(empty, ics);
    const double importMs = timer.nsecsElapsed() / 1e6;
    std::printf("calendar file of the same memo book (%lld bytes, lunar copies for 20 years)\n",
                static_cast<long long>(QFileInfo(ics).size()));
    std::printf("  export: %.0f ms\n  import into an empty memo book: %.0f ms\n", exportMs,
                importMs);
    std::printf(
        "  %s\n",
        qPrintable(QString(imported.message).replace(QLatin1Char('\n'), QStringLiteral("\n  "))));
    return notifier.shown > 0 ? 0 : 1;
}
