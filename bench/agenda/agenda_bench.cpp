// agenda_bench [rounds]
//
// Fills a fresh memo file (made by the delivered tool) with 10,000 memos over ten years, 1,000
// of which repeat every year (half by the solar, half by the lunar calendar, from dates up to
// sixty years back), a third with a time of day. Then times, `rounds` times each (default 200),
// what the calendar and today's hint ask of the agenda, every call opening and closing the file
// as the program does, and prints the median and 95th percentile of the time taken, and the
// median of the processor time the calls used (on a busy machine the first includes waiting for
// a processor).

#include "agendamarks.h"
#include "agendastore.h"
#include "benchnotedb.h"
#include "notedate.h"
#include "occurrences.h"

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

using namespace vantor;
using namespace benchnotedb;

namespace {

constexpr int kMemos = 10000;
constexpr int kRepeating = 1000;

struct Figures {
    double median, p95;
    double cpuMedian; // the thread's processor time: what the figure is without other load
};

double threadCpuMs() {
#if defined(CLOCK_THREAD_CPUTIME_ID)
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
#else
    return 0;
#endif
}

Figures measure(int rounds, const std::function<bool(int)>& operation) {
    std::vector<double> ms, cpu;
    ms.reserve(rounds);
    cpu.reserve(rounds);
    for (int i = 0; i < rounds; ++i) {
        const double cpuStart = threadCpuMs();
        const auto start = std::chrono::steady_clock::now();
        if (!operation(i)) {
            std::fprintf(stderr, "operation failed in round %d\n", i);
            std::exit(1);
        }
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        cpu.push_back(threadCpuMs() - cpuStart);
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)],
            cpu[cpu.size() / 2]};
}

void print(const char* name, Figures f) {
    std::printf("%-44s median %8.3f ms   p95 %8.3f ms   cpu median %8.3f ms\n", name, f.median,
                f.p95, f.cpuMedian);
}

// Every tenth memo repeats: by the solar calendar on even tenths, by the lunar one on odd ones.
bool fill(const QString& path, const QDate& today) {
    auto filling = OpenForFilling(path);
    if (!filling)
        return false;
    bool ok = Exec(*filling, "CREATE TABLE memo_repeat (id INTEGER PRIMARY KEY,"
                             " rule TEXT NOT NULL, sdate TEXT)");
    auto insert = Prepare(*filling, "INSERT INTO beiwang (sdate, stitle, scontent, stip)"
                                    " VALUES (?1, ?2, ?3, '是')");
    auto rule = Prepare(*filling, "INSERT INTO memo_repeat (id, rule, sdate) VALUES (?1, ?2, ?3)");
    ok = ok && insert && rule;
    for (int i = 0; ok && i < kMemos; ++i) {
        const bool repeats = i % (kMemos / kRepeating) == 0;
        const QDate day = repeats ? today.addDays(-(i * 7 % 21900) - 1)
                                  : today.addDays(i % 500 == 0 ? 0 : -(i % 3650));
        memo::NoteDate date{day, std::nullopt};
        if (i % 3 == 0)
            date.time = QTime(8 + i % 12, i % 60);
        ok = Write(*insert,
                   {memo::StoredNoteDate(date), QStringLiteral("备忘 %1").arg(i),
                    QStringLiteral("第 %1 条备忘录的内容，有几句话那么长。").arg(i).repeated(3)});
        if (ok && repeats) {
            const auto repeat = (i / (kMemos / kRepeating)) % 2 ? agenda::Repeat::YearlyLunar
                                                                : agenda::Repeat::YearlySolar;
            ok = Write(*rule, {filling->db.lastInsertId(), agenda::RepeatRuleText(repeat),
                               memo::StoredNoteDate(date)});
        }
    }
    return Commit(*filling, ok);
}

// The six weeks a month page shows: from the Sunday on or before the 1st.
std::pair<QDate, QDate> pageOf(const QDate& day) {
    const QDate first(day.year(), day.month(), 1);
    const QDate start = first.addDays(-(first.dayOfWeek() % 7));
    return {start, start.addDays(41)};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    QTemporaryDir dir;

    const QString path = dir.filePath(QStringLiteral("note.db"));
    if (!MakeNoteDb(path))
        return 1;
    const QDate today = QDate::currentDate();
    if (!fill(path, today))
        return 1;
    std::printf("agenda, %d memos of which %d repeat (half lunar), %d rounds each\n", kMemos,
                kRepeating, rounds);

    const memo::AgendaMarks marks(path);
    const auto [first, last] = pageOf(today);
    int marked = 0;
    print("first month page of a year not computed yet", measure(1, [&](int) {
              const auto [f, l] = pageOf(today.addYears(5));
              return !marks.marks(f, l).isEmpty();
          }));
    print("marks of this month's page", measure(rounds, [&](int) {
              marked = marks.marks(first, last).size();
              return marked > 0;
          }));
    std::printf("    (%d days marked on the page %s .. %s)\n", marked,
                qPrintable(first.toString(Qt::ISODate)), qPrintable(last.toString(Qt::ISODate)));
    int paged = 0;
    print("marks of a page, paging back through a year", measure(rounds, [&](int i) {
              const auto [f, l] = pageOf(today.addMonths(-(i % 12)));
              paged = marks.marks(f, l).size();
              return paged >= 0;
          }));
    std::printf("    (about 3 dated memos a day on those pages, besides the repeating ones)\n");
    int count = 0;
    print("CountAgendaOn (today's hint and strip)", measure(rounds, [&](int) {
              const auto n = agenda::CountAgendaOn(path, today);
              count = n ? *n : -1;
              return n.ok();
          }));
    std::printf("    (%d memos due today)\n", count);

    // For comparison: the parts without the file.
    const auto all = agenda::ReadAgenda(path);
    if (!all)
        return 1;
    std::vector<agenda::AgendaItem> repeating;
    for (const agenda::AgendaItem& item : *all)
        if (item.repeat != agenda::Repeat::None)
            repeating.push_back(item);
    print("for comparison: ReadAgenda, every memo",
          measure(std::min(rounds, 50), [&](int) { return agenda::ReadAgenda(path).ok(); }));
    print("for comparison: rules of 1,000 on one page", measure(rounds, [&](int) {
              const agenda::OccurrenceIndex index(first, last);
              std::size_t n = 0;
              for (const agenda::AgendaItem& item : repeating)
                  n += index.Dates(item).size();
              return n > 0;
          }));
    print("for comparison: OccursOn of 1,000 today", measure(rounds, [&](int) {
              int n = 0;
              for (const agenda::AgendaItem& item : repeating)
                  n += agenda::OccursOn(item, today);
              return n >= 0;
          }));
    return 0;
}
