/*
 * Runs the built vantor-cal program as a child process for each argument list and checks its exit
 * status, standard output and standard error against expected calendar text. Cal starts each run
 * and gathers the results into a CalRun. Every run gets the same empty temporary XDG_CONFIG_HOME,
 * so only the embedded holiday arrangements are used. The tests cover bad arguments, tab-separated
 * day rows, solar terms, month and year layouts, holiday listings and the default month.
 */
#include "lunarcalendar.h"

#include <QDate>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// exitCode keeps -1 when the child did not exit normally, for example after a crash, so a test
// expecting 0, 1 or 2 fails.
struct CalRun {
    int exitCode = -1;
    QString out, err;
};

// The static directory is created on the first call and shared by every later run in the test
// binary.
CalRun Cal(const QStringList& args) {
    // The embedded arrangements only: no holiday files of the user running the test.
    static const QTemporaryDir emptyConfig;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), emptyConfig.path());
    process.setProcessEnvironment(env);
    // VANTOR_CAL must expand to a string literal naming the program to run.
    process.start(QStringLiteral(VANTOR_CAL), args);
    // Thirty seconds leaves room for the full 1901–2100 TSV run. On a timeout the check fails, but
    // the function still returns whatever output was read.
    EXPECT_TRUE(process.waitForFinished(30000));
    // QProcess::exitCode is only meaningful after a normal exit, hence the -1 otherwise.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

TEST(VantorCalTest, BadArgumentsGiveOneUsageLineAndStatusTwo) {
    // The cases include a month outside 1–12, years outside 1700–2300, the impossible date
    // 2026-02-30, an unpadded day, a wrong separator, FROM after TO, a wrong argument count, --db
    // without a memo command, and --db placed after the command.
    const QStringList cases[] = {
        {"2026", "13"},
        {"2026", "0"},
        {"2026", "x"},
        {"abcd"},
        {"1699"},
        {"2301", "1"},
        {"2026", "12", "1"},
        {"--tsv"},
        {"--tsv", "2026-12-01"},
        {"--tsv", "2026-02-30", "2026-03-01"},
        {"--tsv", "2026-12-1", "2026-12-31"},
        {"--tsv", "2026/12/01", "2026-12-31"},
        {"--tsv", "2026-12-31", "2026-12-01"},
        {"--tsv", "1699-12-31", "1700-01-01"},
        {"--terms"},
        {"--terms", "20x6"},
        {"--terms", "2301"},
        {"--terms", "2026", "2027"},
        {"--holidays"},
        {"--holidays", "1699"},
        {"--holidays", "2026", "2027"},
        {"--bogus"},
        {"-1"},
        {"--agenda"},
        {"--agenda", "2026-01-01"},
        {"--agenda", "2026-02-30", "2026-03-01"},
        {"--agenda", "2026-12-31", "2026-12-01"},
        {"--agenda", "2026-01-01", "2026-12-31", "x"},
        {"--export"},
        {"--export", ""},
        {"--import"},
        {"--import", "a.ics", "b.ics"},
        {"--db"},
        {"--db", ""},
        {"--db", "note.db"},
        {"--db", "note.db", "--tsv", "2026-12-01", "2026-12-02"},
        {"--db", "note.db", "2026"},
        {"--agenda", "2026-01-01", "2026-12-31", "--db", "note.db"},
    };
    for (const QStringList& args : cases) {
        const CalRun run = Cal(args);
        const QString what = args.join(' ');
        EXPECT_EQ(run.exitCode, 2) << what.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << what.toStdString();
        // Exactly one newline means the problem and the usage text share a single line.
        EXPECT_EQ(run.err.count('\n'), 1) << what.toStdString();
        EXPECT_TRUE(run.err.contains("usage: vantor-cal")) << what.toStdString();
    }
}

TEST(VantorCalTest, TsvGivesOneLinePerDayWithEveryField) {
    // The ten fields are: date, lunar year, lunar month, leap flag, lunar day, year name, date
    // text, solar term, festivals and holiday mark. The leap flag turns to 1 on 2012-05-21, the
    // first day of the leap fourth month.
    const CalRun run = Cal({"--tsv", "2012-05-20", "2012-05-25"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], "2012-05-20\t2012\t4\t0\t30\t壬辰(龙)年\t四月三十\t小满\t-\t-");
    EXPECT_EQ(lines[1], "2012-05-21\t2012\t4\t1\t1\t壬辰(龙)年\t闰四月初一\t-\t-\t-");
    EXPECT_EQ(lines[5], "2012-05-25\t2012\t4\t1\t5\t壬辰(龙)年\t闰四月初五\t-\t-\t-");

    // Festivals are joined with commas; a day before 春节 belongs to the old lunar year.
    const CalRun autumn = Cal({"--tsv", "2020-10-01", "2020-10-01"});
    EXPECT_EQ(autumn.out,
              "2020-10-01\t2020\t8\t0\t15\t庚子(鼠)年\t八月十五\t-\t中秋节,国庆节\t休\n");
    // 2026-02-16 still reports lunar year 2025, month 12, day 29, because 春节 falls on the next
    // day.
    const CalRun eve = Cal({"--tsv", "2026-02-16", "2026-02-17"});
    EXPECT_EQ(eve.out, "2026-02-16\t2025\t12\t0\t29\t乙巳(蛇)年\t腊月廿九\t-\t除夕\t休\n"
                       "2026-02-17\t2026\t1\t0\t1\t丙午(马)年\t正月初一\t-\t春节\t休\n");

    // The tenth column: the arrangement of the day.
    const CalRun october = Cal({"--tsv", "2026-10-09", "2026-10-11"});
    // 2026-10-10 is a make-up workday between two ordinary days, so only the middle line ends in
    // 班.
    const QStringList marks = october.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(marks.size(), 3);
    EXPECT_TRUE(marks[0].endsWith("\t-")) << marks[0].toStdString();
    EXPECT_TRUE(marks[1].endsWith("\t班")) << marks[1].toStdString();
    EXPECT_TRUE(marks[2].endsWith("\t-")) << marks[2].toStdString();
}

TEST(VantorCalTest, TsvCoversTheWholeRangeAcrossYears) {
    const CalRun run = Cal({"--tsv", "1901-01-01", "2100-12-31"});
    ASSERT_EQ(run.exitCode, 0);
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    // The range is inclusive, so the expected count is daysTo plus one: 200 × 365 + 49 leap days =
    // 73049 lines.
    EXPECT_EQ(lines.size(), QDate(1901, 1, 1).daysTo(QDate(2100, 12, 31)) + 1);
    EXPECT_TRUE(lines.front().startsWith("1901-01-01\t1900\t11\t0\t11\t"));
    EXPECT_TRUE(lines.back().startsWith("2100-12-31\t2100\t12\t0\t1\t"));
    for (const QString& line : lines)
        ASSERT_EQ(line.count('\t'), 9) << line.toStdString();
}

TEST(VantorCalTest, TermsListsTheYearsTwentyFourTermsToTheMinute) {
    const CalRun run = Cal({"--terms", "2021"});
    ASSERT_EQ(run.exitCode, 0);
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    // The list starts with 小寒 in January, so 立春 is the third line and 冬至 the last, printed to the
    // minute.
    ASSERT_EQ(lines.size(), 24);
    EXPECT_TRUE(lines.front().startsWith("小寒\t2021-01-05 "));
    EXPECT_EQ(lines.back(), "冬至\t2021-12-21 23:59");
    EXPECT_TRUE(lines[2].startsWith("立春\t2021-02-03 "));
}

TEST(VantorCalTest, MonthAndYearLayouts) {
    const CalRun run = Cal({"2026", "2"});
    ASSERT_EQ(run.exitCode, 0);
    const QStringList lines = run.out.split('\n');
    EXPECT_TRUE(lines[0].contains("2026年2月")) << lines[0].toStdString();
    // February 2026 spans 春节, so the title names both lunar years.
    EXPECT_TRUE(lines[0].contains("乙巳(蛇)年 / 丙午(马)年")) << lines[0].toStdString();
    EXPECT_EQ(lines[1].simplified(), "日 一 二 三 四 五 六");
    // February 2026 begins on a Sunday: 1 in the first column, 28 days in four full weeks.
    EXPECT_EQ(lines[2].simplified(), "1 2 3 4 5 6 7");
    // On 4 February the solar term 立春 replaces the lunar day name in the label row.
    EXPECT_EQ(lines[3].simplified(), "十四 十五 十六 立春 十八 十九 二十");
    EXPECT_EQ(lines[6].simplified(), "休 15 休 16 休 17 休 18 休 19 休 20 休 21");
    EXPECT_EQ(lines[8].simplified(), "休 22 休 23 24 25 26 27 班 28");
    // The numbers keep their columns with or without a mark.
    auto column = [](const QString& line, const char* text) { // a Chinese character is two wide
        const qsizetype at = line.indexOf(QString::fromUtf8(text));
        return at + std::count_if(line.begin(), line.begin() + at,
                                  [](QChar c) { return c.unicode() >= 0x80; });
    };
    // 10 and 24 February both fall on a Tuesday, and 7 and 28 February on a Saturday. A mark in
    // front of a number must not shift it.
    EXPECT_EQ(column(lines[8], " 24"), column(lines[4], " 10"));
    EXPECT_EQ(column(lines[8], " 28"), column(lines[2], "  7"));
    EXPECT_EQ(lines[9].simplified(), "初六 初七 初八 初九 初十 十一 十二");
    // Title, header and four weeks of number and label rows give ten lines, each ending in a
    // newline.
    EXPECT_EQ(run.out.count('\n'), 10);

    // The whole year is its twelve months; a month with a leap month shows its name.
    const CalRun year = Cal({"2025"});
    ASSERT_EQ(year.exitCode, 0);
    for (int month = 1; month <= 12; ++month)
        EXPECT_TRUE(year.out.contains(QString("2025年%1月").arg(month))) << month;
    EXPECT_TRUE(year.out.contains("闰六月"));
    // A year's output must equal its twelve months run separately, joined by one blank line.
    EXPECT_EQ(year.out, [] {
        QString all;
        for (int month = 1; month <= 12; ++month)
            all += (month > 1 ? "\n" : "") + Cal({"2025", QString::number(month)}).out;
        return all;
    }());
}

TEST(VantorCalTest, HolidaysListsAYearsArrangementInDateOrder) {
    const CalRun run = Cal({"--holidays", "2026"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty());
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 39);
    EXPECT_EQ(lines[0], "2026-01-01\t休\t元旦");
    EXPECT_EQ(lines[3], "2026-01-04\t班\t元旦");
    EXPECT_EQ(lines[4], "2026-02-14\t班\t春节");
    EXPECT_EQ(lines[27], "2026-09-20\t班\t国庆节");
    EXPECT_EQ(lines[28], "2026-09-25\t休\t中秋节");
    EXPECT_EQ(lines[38], "2026-10-10\t班\t国庆节");
    QStringList sorted = lines;
    sorted.sort();
    // Sorting as text is the same as sorting by date, because each line starts with an ISO date.
    EXPECT_EQ(sorted, lines);

    // The days in December before 元旦 belong to the next year's arrangement.
    const CalRun y2008 = Cal({"--holidays", "2008"});
    // The 2008 arrangement includes 29 and 30 December 2007, the days before 元旦.
    EXPECT_TRUE(y2008.out.startsWith("2007-12-29\t班\t元旦\n2007-12-30\t休\t元旦\n"));

    const struct {
        const char* year;
        const char* message;
    } unknown[] = {{"2027", "2027年节假日安排尚未公布"}, {"1990", "没有1990年的节假日安排"}};
    for (const auto& u : unknown) {
        const CalRun none = Cal({"--holidays", u.year});
        EXPECT_EQ(none.exitCode, 1) << u.year;
        EXPECT_TRUE(none.out.isEmpty()) << u.year;
        EXPECT_EQ(none.err.count('\n'), 1) << u.year;
        EXPECT_TRUE(none.err.contains(QString::fromUtf8(u.message))) << none.err.toStdString();
    }
}

TEST(VantorCalTest, WithoutArgumentsPrintsTheCurrentMonth) {
    const QDate today = QDate::currentDate();
    const CalRun run = Cal({});
    ASSERT_EQ(run.exitCode, 0);
    // With no arguments the output must match an explicit run for the current year and month.
    EXPECT_EQ(run.out, Cal({QString::number(today.year()), QString::number(today.month())}).out);
}

} // namespace
