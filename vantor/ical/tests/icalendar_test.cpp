/*
 * Tests the iCalendar export and import end to end against real memo-book files. Memos are
 * appended to the book the NoteFileTest fixture provides, exported, read back into a second book
 * copied from the same template, and compared through sorted text descriptions of their fields.
 * Hand-written calendar files check several things: how other programs' output is read, which
 * broken files are refused whole, how events match memos by UID or (without one) by date, time,
 * title and content, and that UIDs stay stable across books and exports. A SHA-256 hash of a book
 * shows that an import wrote nothing at all. The process time zone is fixed at UTC+8 before the
 * tests, because the expected local clock times depend on it.
 */
#include "icalendar.h"

#include "notefiles.h"
#include "notestore.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QUuid>

#include <gtest/gtest.h>

#include <ctime>

using namespace vantor::agenda;
using namespace vantor::ical;

namespace {

// Sets every field the comparisons look at and leaves id and uid at their defaults; tests that
// need a memo's UID read it back from the book after appending.
AgendaItem Item(QDate date, std::optional<QTime> time, const char* title, const char* content,
                bool remind, Repeat repeat) {
    AgendaItem item;
    item.date = date;
    item.time = time;
    item.title = QString::fromUtf8(title);
    item.content = QString::fromUtf8(content);
    item.remind = remind;
    item.repeat = repeat;
    return item;
}

// Hashes the whole file so a test can show that a book was not written at all. A file that cannot
// be opened gives an empty array, so two unreadable paths compare equal.
QByteArray FileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// WriteOnly truncates an existing file. The result is true only when the file opened and every
// byte was written, so a short write fails the ASSERT around the call.
bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What the comparisons look at: everything of a memo but its id.
std::string Describe(const AgendaItem& item) {
    // Fields are joined with '|' and the time is shown to the second, or as "-" when absent, so an
    // all-day memo never looks like a timed one. Repeat is compared by its enum's integer value,
    // and remind by one of two fixed words.
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(item.date.toString(Qt::ISODate),
             item.time ? item.time->toString(QStringLiteral("HH:mm:ss")) : QStringLiteral("-"),
             item.title, item.content, item.remind ? QStringLiteral("是") : QStringLiteral("否"))
        .arg(static_cast<int>(item.repeat))
        .toStdString();
}

// Sorted, so two lists compare equal whatever order the book or the file gives the memos in. Equal
// memos are kept, not merged, so two identical memos must appear twice on both sides.
std::vector<std::string> DescribeAll(const std::vector<AgendaItem>& items) {
    std::vector<std::string> result;
    for (const AgendaItem& item : items)
        result.push_back(Describe(item));
    std::sort(result.begin(), result.end());
    return result;
}

// Builds on NoteFileTest: path_ is the book each test starts with, dir_ the folder for files the
// test makes, and templatePath_ the file that further books are copied from.
class CalendarFiles : public notefiles::NoteFileTest {
protected:
    // "CST-8" is a POSIX TZ string: a zone named CST eight hours ahead of UTC (POSIX inverts the
    // sign). Setting it and calling tzset makes local time UTC+8 before any test of a suite built
    // on this fixture runs. The desktop-calendar test's expected clock times are traced against
    // that offset.
    static void SetUpTestSuite() {
        NoteFileTest::SetUpTestSuite();
        // Times in other zones are read on a clock in Beijing time.
        qputenv("TZ", "CST-8"); // a POSIX zone: needs no time zone database
        tzset();
    }

    // Gives a test a second book under `name`. QFile::copy refuses an existing target, so each
    // name serves once per test. The copy keeps the source's permissions, so owner read and write
    // are set explicitly to make the new book writable.
    QString Fresh(const char* name) {
        const QString path = dir_.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(QFile::copy(templatePath_, path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }
};

// Every kind of memo the book holds, as the editor can make it.
std::vector<AgendaItem> Sample() {
    // The lunar memo's content holds a comma, semicolon, backslash and colon, which the writer
    // must escape and the reader unescape. The fifth memo's content has blanks at both ends, which
    // the trip through a file drops. The last title runs past the 75-octet line limit, so it must
    // be folded on export and joined on import.
    return {
        Item(QDate(2026, 12, 12), std::nullopt, "交电费", "", true, Repeat::None),
        Item(QDate(2026, 12, 24), QTime(19, 30), "平安夜聚餐", "地点：老地方\n带上礼物", false,
             Repeat::None),
        Item(QDate(2024, 2, 29), QTime(8, 5), "结婚纪念日", "", true, Repeat::YearlySolar),
        Item(QDate(2012, 6, 10), std::nullopt, "奶奶生日（闰四月廿一）",
             "逗号, 分号; 反斜杠\\ 冒号: 都要原样保留", true, Repeat::YearlyLunar),
        Item(QDate(2027, 1, 1), std::nullopt, "", "  前后有空格的内容  ", false, Repeat::None),
        Item(QDate(2026, 3, 1), std::nullopt,
             "一个很长很长的主题，长到一行放不下，导出时必须折行，导入时再接起来，一个字也不能少",
             "", false, Repeat::None),
    };
}

} // namespace

// Exports Sample() with a fixed today and imports the file into an empty book. The file holds 26
// events: the six memos plus twenty dated copies of the one lunar memo. The copies are counted and
// skipped, not imported.
TEST_F(CalendarFiles, RoundTripThroughAnEmptyMemoBookKeepsEveryMemo) {
    for (const AgendaItem& item : Sample())
        ASSERT_TRUE(AppendAgendaItem(path_, item).ok());
    const QString ics = dir_.filePath(QStringLiteral("memos.ics"));
    const FileOutcome exported = ExportCalendarFile(path_, ics, QDate(2026, 12, 12));
    ASSERT_TRUE(exported.ok) << qPrintable(exported.message);
    EXPECT_EQ(exported.message.toStdString(),
              "已将 6 条备忘录导出到日历文件：\n" + ics.toStdString() +
                  "\n其中 1 条按农历每年重复，另附今后 20 年的日期。");

    const QString other = Fresh("other.db");
    const FileOutcome imported = ImportCalendarFile(other, ics);
    ASSERT_TRUE(imported.ok) << qPrintable(imported.message);
    EXPECT_EQ(imported.message.toStdString(),
              "日历文件中有 26 个日程：导入 6 条备忘录，更新 0 条已有的备忘录，0 "
              "条与已有备忘录相同，已跳过。\n"
              "20 个日程是农历重复日程按日期列出的副本，已跳过（农历重复规则已导入）。");
    const auto back = ReadAgenda(other);
    ASSERT_TRUE(back.ok());
    // Blanks at either end of a text do not survive the file (the reader trims them; the memo
    // views show texts trimmed anyway); everything else comes back as it was.
    std::vector<AgendaItem> expected = Sample();
    // Only the fifth memo differs from what went in: its content loses the spaces at both ends.
    expected[4].content = QStringLiteral("前后有空格的内容");
    EXPECT_EQ(DescribeAll(*back), DescribeAll(expected));

    // The same file once more: everything is a duplicate now.
    const FileOutcome again = ImportCalendarFile(other, ics);
    EXPECT_TRUE(again.ok);
    // On the second import all six match their memos by UID and nothing differs, so they are
    // counted under the third number of the summary and no row is added.
    EXPECT_TRUE(again.message.startsWith(
        QStringLiteral("日历文件中有 26 个日程：导入 0 条备忘录，更新 0 条已有的备忘录，6 "
                       "条与已有备忘录相同")))
        << qPrintable(again.message);
    EXPECT_EQ(notefiles::RowCount(other), 6);
}

// Checks the raw text of an export built from memos of no book. Every line must end in CR before
// its LF and be at most 75 octets without the CR, the fold limit of RFC 5545. Splitting on LF
// leaves an empty piece after the final CRLF, and that piece is skipped.
TEST(CalendarExport, WritesTheRulesAlarmsAndDatesOtherProgramsRead) {
    const QByteArray text = ExportCalendar(
        {Item(QDate(2026, 12, 12), std::nullopt, "交电费", "", true, Repeat::None),
         Item(QDate(2024, 2, 29), QTime(8, 5), "纪念日", "", true, Repeat::YearlySolar),
         Item(QDate(2020, 5, 20), std::nullopt, "周年", "", false, Repeat::YearlySolar),
         Item(QDate(2012, 6, 10), std::nullopt, "奶奶生日", "", false, Repeat::YearlyLunar),
         Item(QDate(2025, 1, 29), std::nullopt, "春节", "", false, Repeat::YearlyLunar)},
        QDate(2026, 12, 12));
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            continue;
        EXPECT_TRUE(line.endsWith('\r')) << line.constData();
        EXPECT_LE(line.size() - 1, 75) << line.constData();
    }
    // Matches a whole line including its CR, so a property with other parameters, or one folded
    // across lines, does not count as present.
    const auto has = [&](const char* line) { return lines.contains(QByteArray(line) + '\r'); };
    EXPECT_TRUE(has("BEGIN:VCALENDAR"));
    EXPECT_TRUE(has("VERSION:2.0"));
    // An all-day memo that reminds: a one-day event with an alarm at 09:00 of its day.
    EXPECT_TRUE(has("DTSTART;VALUE=DATE:20261212"));
    EXPECT_TRUE(has("DTEND;VALUE=DATE:20261213"));
    EXPECT_TRUE(has("TRIGGER:PT9H"));
    // A timed memo in local (floating) time, alarm at its start, yearly by the solar calendar.
    EXPECT_TRUE(has("DTSTART:20240229T080500"));
    EXPECT_TRUE(has("TRIGGER:PT0S"));
    EXPECT_TRUE(has("RRULE:FREQ=YEARLY"));
    // 29 February: on the last day of February in common years, as the memo book has it.
    EXPECT_TRUE(has("RRULE:FREQ=YEARLY;BYMONTHDAY=-1;BYMONTH=2"));
    // Lunar: the ordinary month of a leap-month date, day 30 onto the last day of short months.
    EXPECT_TRUE(has("RRULE:RSCALE=CHINESE;FREQ=YEARLY;BYMONTHDAY=21;BYMONTH=4;SKIP=BACKWARD"));
    // The Spring Festival memo falls on lunar month 1, day 1, so its rule has BYMONTH=1 and
    // BYMONTHDAY=1.
    EXPECT_TRUE(has("RRULE:RSCALE=CHINESE;FREQ=YEARLY;BYMONTHDAY=1;BYMONTH=1;SKIP=BACKWARD"));
    // ... and the dated copies of the next twenty years: the Spring Festivals from 2027 on.
    for (const char* day : {"20270206", "20280126", "20290213", "20300203", "20460206"})
        EXPECT_TRUE(has((QByteArray("DTSTART;VALUE=DATE:") + day).constData())) << day;
    EXPECT_FALSE(has("DTSTART;VALUE=DATE:20470126")); // beyond the twenty years
    // Each copy points at its lunar memo's UID (one made for memos that come from no book).
    QSet<QByteArray> related;
    // mid(11) drops the eleven characters of "RELATED-TO:", and trimmed drops the CR.
    for (const QByteArray& line : lines) {
        if (line.startsWith("RELATED-TO:"))
            related.insert(line.mid(11).trimmed());
    }
    // Two lunar memos times twenty years of copies gives forty RELATED-TO lines but only two
    // distinct targets: every copy of a memo names the same UID. Each target must be the UID of an
    // event in the same file.
    EXPECT_EQ(text.count("RELATED-TO:"), 40);
    EXPECT_EQ(related.size(), 2);
    for (const QByteArray& uid : related)
        EXPECT_TRUE(has(("UID:" + uid).constData())) << uid.constData();
}

namespace {

// A calendar as desktop calendar programs write it: a time zone of its own, events in other
// zones and in UTC, an all-day yearly event, alarms, a weekly series with one changed
// occurrence, escaped text and long lines folded in the middle of a Chinese character.
const QByteArray kDesktopCalendar =
    "BEGIN:VCALENDAR\r\n"
    "PRODID:-//Example Corp//Calendar 70.9054//EN\r\n"
    "VERSION:2.0\r\n"
    "CALSCALE:GREGORIAN\r\n"
    "METHOD:PUBLISH\r\n"
    "X-WR-CALNAME:家庭\r\n"
    "X-WR-TIMEZONE:Asia/Shanghai\r\n"
    "BEGIN:VTIMEZONE\r\n"
    "TZID:America/New_York\r\n"
    "BEGIN:DAYLIGHT\r\n"
    "TZOFFSETFROM:-0500\r\n"
    "TZOFFSETTO:-0400\r\n"
    "TZNAME:EDT\r\n"
    "DTSTART:19700308T020000\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\r\n"
    "END:DAYLIGHT\r\n"
    "BEGIN:STANDARD\r\n"
    "TZOFFSETFROM:-0400\r\n"
    "TZOFFSETTO:-0500\r\n"
    "TZNAME:EST\r\n"
    "DTSTART:19701101T020000\r\n"
    "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\r\n"
    "END:STANDARD\r\n"
    "END:VTIMEZONE\r\n"
    "BEGIN:VEVENT\r\n"
    "DTSTART;TZID=America/New_York:20261211T200000\r\n"
    "DTEND;TZID=America/New_York:20261211T210000\r\n"
    "DTSTAMP:20261201T000000Z\r\n"
    "UID:a1@example.com\r\n"
    "SUMMARY:和纽约的同事开会\r\n"
    "DESCRIPTION:讨论明年的计划\\n第二行\\, 带逗号\\; 和分号\r\n"
    "BEGIN:VALARM\r\n"
    "ACTION:DISPLAY\r\n"
    "DESCRIPTION:This is an event reminder\r\n"
    "TRIGGER:-P0DT0H10M0S\r\n"
    "END:VALARM\r\n"
    "END:VEVENT\r\n"
    "BEGIN:VEVENT\r\n"
    "DTSTART:20261224T023000Z\r\n"
    "DTEND:20261224T043000Z\r\n"
    "DTSTAMP:20261201T000000Z\r\n"
    "UID:a2@example.com\r\n"
    "SUMMARY:平安夜聚餐\r\n"
    "END:VEVENT\r\n"
    "BEGIN:VEVENT\r\n"
    "DTSTART;VALUE=DATE:19900315\r\n"
    "DTEND;VALUE=DATE:19900316\r\n"
    "RRULE:FREQ=YEARLY\r\n"
    "DTSTAMP:20261201T000000Z\r\n"
    "UID:a3@example.com\r\n"
    "SUMMARY:妈妈生日\r\n"
    "BEGIN:VALARM\r\n"
    "ACTION:DISPLAY\r\n"
    "TRIGGER;RELATED=START:-PT15H\r\n"
    "DESCRIPTION:Reminder\r\n"
    "END:VALARM\r\n"
    "END:VEVENT\r\n"
    "BEGIN:VEVENT\r\n"
    "DTSTART;VALUE=DATE:20261207\r\n"
    "RRULE:FREQ=WEEKLY;BYDAY=MO\r\n"
    "DTSTAMP:20261201T000000Z\r\n"
    "UID:a4@example.com\r\n"
    "SUMMARY:周会\r\n"
    "END:VEVENT\r\n"
    "BEGIN:VEVENT\r\n"
    "DTSTART;VALUE=DATE:20261215\r\n"
    "RECURRENCE-ID;VALUE=DATE:20261214\r\n"
    "DTSTAMP:20261201T000000Z\r\n"
    "UID:a4@example.com\r\n"
    "SUMMARY:周会（改到周二）\r\n"
    "END:VEVENT\r\n"
    "BEGIN:VEVENT\r\n"
    "DTSTART;TZID=Asia/Shanghai:20261225T190000\r\n"
    "DTSTAMP:20261201T000000Z\r\n"
    "UID:a5@example.com\r\n"
    // Folded after the first two bytes of 要 (E8 A6 81) and inside the ASCII text.
    "SUMMARY:一个很长很长的主题，长到一行放不下，所以\xE8\xA6\r\n"
    " \x81折行\r\n"
    "DESCRIPTION:Line one of a long desc\r\n"
    "\tription that goes on\r\n"
    "LOCATION:北京\r\n"
    "END:VEVENT\r\n"
    "END:VCALENDAR\r\n";

} // namespace

TEST_F(CalendarFiles, ReadsACalendarWrittenByDesktopProgramsAndSkipsDuplicates) {
    // Already in the book: a memo of the birthday's date and title, but another content; the
    // event (with a UID of its own) is another memo.
    ASSERT_TRUE(AppendAgendaItem(path_, Item(QDate(1990, 3, 15), std::nullopt, "妈妈生日", "旧的",
                                             false, Repeat::None))
                    .ok());
    const QString ics = dir_.filePath(QStringLiteral("family.ics"));
    ASSERT_TRUE(WriteFile(ics, kDesktopCalendar));
    // Of six events, five become memos. The event with RECURRENCE-ID is one changed occurrence of
    // the weekly series and is left out. The weekly series itself is imported on its first date
    // only, as a memo that does not repeat.
    const FileOutcome outcome = ImportCalendarFile(path_, ics);
    ASSERT_TRUE(outcome.ok) << qPrintable(outcome.message);
    EXPECT_EQ(outcome.message.toStdString(),
              "日历文件中有 6 个日程：导入 5 条备忘录，更新 0 条已有的备忘录，0 "
              "条与已有备忘录相同，已跳过。\n"
              "1 个日程是重复日程中单独修改的一次，已跳过。\n"
              "1 个日程的重复方式不是每年一次，只按首次日期导入。");
    const auto items = ReadAgenda(path_);
    ASSERT_TRUE(items.ok());
    // The UTC event at 02:30Z lands at 10:30 local time. Any VALARM, whatever its offset, sets
    // remind. The yearly all-day event becomes a second solar yearly memo beside the older one of
    // the same date and title. LOCATION is not carried over. The title folded inside a three-byte
    // character comes back whole, so continuation lines are joined as bytes before they are
    // decoded. The tab-folded description is joined too.
    EXPECT_EQ(DescribeAll(*items),
              DescribeAll({
                  Item(QDate(1990, 3, 15), std::nullopt, "妈妈生日", "旧的", false, Repeat::None),
                  Item(QDate(1990, 3, 15), std::nullopt, "妈妈生日", "", true, Repeat::YearlySolar),
                  // 20:00 in New York (EST) is 09:00 the next morning in Beijing.
                  Item(QDate(2026, 12, 12), QTime(9, 0), "和纽约的同事开会",
                       "讨论明年的计划\n第二行, 带逗号; 和分号", true, Repeat::None),
                  Item(QDate(2026, 12, 24), QTime(10, 30), "平安夜聚餐", "", false, Repeat::None),
                  Item(QDate(2026, 12, 7), std::nullopt, "周会", "", false, Repeat::None),
                  Item(QDate(2026, 12, 25), QTime(19, 0),
                       "一个很长很长的主题，长到一行放不下，所以要折行",
                       "Line one of a long description that goes on", false, Repeat::None),
              }));
}

namespace {

// name becomes the gtest parameter name, so it must be unique and made only of letters, digits and
// underscores. why is looked for as a substring of the message.
struct BrokenCase {
    const char* name;
    QByteArray bytes;
    const char* why; // a part of the message
};

// Lets gtest print a failing case by its name instead of dumping its bytes, which in one case are
// thousands of NULs.
void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.name;
}

// Runs each BrokenCase on the CalendarFiles fixture, so these tests get a fresh book and the same
// time zone.
class BrokenCalendar : public CalendarFiles, public testing::WithParamInterface<BrokenCase> {};

} // namespace

// One memo is stored first so the book is not empty. After the refused import the book must hash
// the same and still hold one row, so refusing a file writes nothing.
TEST_P(BrokenCalendar, IsRefusedWithAClearMessageAndChangesNothing) {
    const BrokenCase& c = GetParam();
    ASSERT_TRUE(AppendAgendaItem(
                    path_, Item(QDate(2026, 1, 1), std::nullopt, "元旦", "", true, Repeat::None))
                    .ok());
    const QByteArray before = FileHash(path_);
    const QString ics = dir_.filePath(QStringLiteral("broken.ics"));
    ASSERT_TRUE(WriteFile(ics, c.bytes));
    const FileOutcome outcome = ImportCalendarFile(path_, ics);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.message.contains(QString::fromUtf8(c.why))) << qPrintable(outcome.message);
    EXPECT_TRUE(outcome.message.contains(QStringLiteral("没有导入任何内容")))
        << qPrintable(outcome.message);
    EXPECT_EQ(FileHash(path_), before);
    EXPECT_EQ(notefiles::RowCount(path_), 1);
}

// CutOffHalfWay ends inside a DTSTART line, with no END lines after it. EventWithAnUnreadableStart
// has a good first event, yet the whole file is refused; the message names the bad event by its
// position, counted from 1, and by its summary. BinaryGarbage puts 4096 NUL bytes inside a valid
// BEGIN/END frame, so only the check for non-text content catches it.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenCalendar,
    testing::Values(
        BrokenCase{"Empty", "", "不是 iCalendar 日历文件"},
        BrokenCase{"WebPage", "<!DOCTYPE html><html><body>404</body></html>",
                   "不是 iCalendar 日历文件"},
        BrokenCase{
            "CutOffHalfWay",
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20261212\r\n"
            "SUMMARY:一\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nDTSTART;VALUE=DA",
            "文件不完整"},
        BrokenCase{
            "EventWithAnUnreadableStart",
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20261212\r\n"
            "SUMMARY:好的\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nDTSTART:2026-13-45\r\n"
            "SUMMARY:坏的\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
            "第 2 个日程（坏的）没有可读的开始日期"},
        BrokenCase{"EventWithoutStart",
                   "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nSUMMARY:没有日期\r\n"
                   "END:VEVENT\r\nEND:VCALENDAR\r\n",
                   "第 1 个日程（没有日期）没有可读的开始日期"},
        BrokenCase{"BinaryGarbage",
                   QByteArray("BEGIN:VCALENDAR\r\n") + QByteArray(4096, '\0') +
                       "\r\nEND:VCALENDAR\r\n",
                   "不属于文本的内容"}),
    [](const testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

// Three failures before any calendar work: an .ics that does not exist, an export from a book that
// does not exist (which must leave no output file behind), and an export into a folder that does
// not exist.
TEST_F(CalendarFiles, AMissingFileOrMemoBookIsToldPlainly) {
    const FileOutcome noFile =
        ImportCalendarFile(path_, dir_.filePath(QStringLiteral("nowhere.ics")));
    EXPECT_FALSE(noFile.ok);
    EXPECT_TRUE(noFile.message.startsWith(QStringLiteral("日历文件无法打开：")))
        << qPrintable(noFile.message);

    const FileOutcome noBook = ExportCalendarFile(dir_.filePath(QStringLiteral("missing.db")),
                                                  dir_.filePath(QStringLiteral("out.ics")));
    EXPECT_FALSE(noBook.ok);
    EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("out.ics"))));

    const FileOutcome noFolder =
        ExportCalendarFile(path_, dir_.filePath(QStringLiteral("no/such/folder/out.ics")));
    EXPECT_FALSE(noFolder.ok);
    EXPECT_TRUE(noFolder.message.startsWith(QStringLiteral("日历文件无法写入：")))
        << qPrintable(noFolder.message);
}

TEST_F(CalendarFiles, AStoreFailureHalfWayImportsNothing) {
    ASSERT_TRUE(AppendAgendaItem(
                    path_, Item(QDate(2026, 1, 1), std::nullopt, "元旦", "", true, Repeat::None))
                    .ok());
    // The memo book refuses the second of three memos, as a full disk would.
    ASSERT_EQ(notefiles::Query(path_,
                               "CREATE TRIGGER refuse BEFORE INSERT ON beiwang "
                               "WHEN NEW.stitle = '坏' BEGIN SELECT RAISE(ABORT, 'full'); END"),
              QStringList{});
    // The third event has the first one's title but another date. It is not a duplicate, so it
    // would be inserted if the import went on past the failure.
    const QString ics = dir_.filePath(QStringLiteral("three.ics"));
    ASSERT_TRUE(
        WriteFile(ics, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
                       "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20261201\r\nSUMMARY:好\r\nEND:VEVENT\r\n"
                       "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20261202\r\nSUMMARY:坏\r\nEND:VEVENT\r\n"
                       "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20261203\r\nSUMMARY:好\r\nEND:VEVENT\r\n"
                       "END:VCALENDAR\r\n"));
    const FileOutcome outcome = ImportCalendarFile(path_, ics);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.message.startsWith(QStringLiteral("日历文件没有导入：")))
        << qPrintable(outcome.message);
    EXPECT_TRUE(outcome.message.endsWith(QStringLiteral("没有导入任何内容。")))
        << qPrintable(outcome.message);
    // One row, the memo from before: the first event's insert was undone along with the failed
    // one.
    EXPECT_EQ(notefiles::RowCount(path_), 1);
}

// ---- identities: every memo keeps its UID through export and import

namespace {

// Everything of a memo but its id, with its UID.
std::string DescribeWithUid(const AgendaItem& item) {
    // The UID goes last, so sorting still orders the memos by their other fields first.
    return Describe(item) + "|" + item.uid.toStdString();
}

std::vector<std::string> DescribeAllWithUids(const std::vector<AgendaItem>& items) {
    std::vector<std::string> result;
    for (const AgendaItem& item : items)
        result.push_back(DescribeWithUid(item));
    std::sort(result.begin(), result.end());
    return result;
}

// The UIDs of a calendar file's events, in the file's order.
QStringList UidsOf(const QString& ics) {
    QFile file(ics);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList uids;
    // Lines are taken as they stand, without unfolding. Every UID line counts, those of lunar
    // copies included. trimmed drops the CR of the CRLF.
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("UID:"))
            uids << QString::fromUtf8(line.mid(4).trimmed());
    }
    return uids;
}

// Accepts only the 36-character hyphenated form, in lower case, that QUuid can parse. Braces or
// upper-case letters fail.
bool IsUuid(const QString& uid) {
    return uid.size() == 36 && uid == uid.toLower() && !QUuid::fromString(uid).isNull();
}

// The middle part of an import's message: new memos, rewritten memos, and events that equal a memo
// already there. Tests look for it with contains(), because the message has more text around it.
QString ImportSummary(int imported, int updated, int same) {
    return QStringLiteral("导入 %1 条备忘录，更新 %2 条已有的备忘录，%3 条与已有备忘录相同")
        .arg(imported)
        .arg(updated)
        .arg(same);
}

// book is appended to the first book in order. back must have the same length and order, because
// the test pairs the two lists by index to give the expected memos their UIDs.
struct RoundTripCase {
    const char* name;
    std::vector<AgendaItem> book;
    // What an empty book gets from the book's export, in the same order: the texts as a
    // calendar file carries them (blanks at the ends and carriage returns are not carried).
    std::vector<AgendaItem> back;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.name;
}

class OwnExport : public CalendarFiles, public testing::WithParamInterface<RoundTripCase> {};

} // namespace

// Every appended memo must get a distinct lower-case UUID, and each must appear among the export's
// UID lines. The export is then imported into an empty book, re-exported from there, and imported
// again into both books.
TEST_P(OwnExport, ComesBackWholeWithItsUidsAndReimportChangesNothing) {
    const RoundTripCase& c = GetParam();
    for (const AgendaItem& item : c.book)
        ASSERT_TRUE(AppendAgendaItem(path_, item).ok());
    const auto original = ReadAgenda(path_);
    ASSERT_TRUE(original.ok());
    ASSERT_EQ(original->size(), c.book.size());
    QSet<QString> uids;
    for (const AgendaItem& item : *original) {
        EXPECT_TRUE(IsUuid(item.uid)) << item.uid.toStdString();
        uids.insert(item.uid);
    }
    EXPECT_EQ(uids.size(), qsizetype(c.book.size()));

    const QString ics = dir_.filePath(QStringLiteral("memos.ics"));
    ASSERT_TRUE(ExportCalendarFile(path_, ics, QDate(2026, 12, 12)).ok);
    for (const QString& uid : uids)
        EXPECT_TRUE(UidsOf(ics).contains(uid)) << uid.toStdString();

    // Into an empty book: every memo, with its UID.
    const QString other = Fresh("other.db");
    const FileOutcome imported = ImportCalendarFile(other, ics);
    ASSERT_TRUE(imported.ok) << qPrintable(imported.message);
    EXPECT_TRUE(imported.message.contains(ImportSummary(int(c.book.size()), 0, 0)))
        << qPrintable(imported.message);
    std::vector<AgendaItem> expected = c.back;
    // Pairing by index assumes ReadAgenda returns memos in the order they were appended, the order
    // of back.
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i].uid = (*original)[i].uid;
    const auto back = ReadAgenda(other);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(DescribeAllWithUids(*back), DescribeAllWithUids(expected));

    // The other book's own export carries the same UIDs.
    const QString again = dir_.filePath(QStringLiteral("again.ics"));
    ASSERT_TRUE(ExportCalendarFile(other, again, QDate(2026, 12, 12)).ok);
    // The lists must match with order included. Since UidsOf keeps every UID line, the lunar
    // copies' UIDs must also come out the same from the second book.
    EXPECT_EQ(UidsOf(again), UidsOf(ics));

    // The export imported again into either book changes nothing, not a byte.
    for (const QString& book : {path_, other}) {
        const QByteArray before = FileHash(book);
        const FileOutcome reimported = ImportCalendarFile(book, ics);
        ASSERT_TRUE(reimported.ok) << qPrintable(reimported.message);
        EXPECT_TRUE(reimported.message.contains(ImportSummary(0, 0, int(c.book.size()))))
            << qPrintable(reimported.message);
        // The hash must be unchanged: an event that matches its memo by UID and differs in nothing
        // must not even rewrite the row.
        EXPECT_EQ(FileHash(book), before) << book.toStdString();
    }
    const auto still = ReadAgenda(path_);
    ASSERT_TRUE(still.ok());
    EXPECT_EQ(DescribeAllWithUids(*still), DescribeAllWithUids(*original));
}

// In SameTitleOnOneDay the two untitled memos are alike in every field, so only their UIDs keep
// them apart on import. In BlanksAtTheEnds the first two memos become identical once spaces and
// tabs at the ends go, and they still come back as two. The third keeps its leading and trailing
// newlines, so newlines are not trimmed. RepeatsAndReminders brings each lunar memo back as one
// lunar memo, with its dated copies skipped.
INSTANTIATE_TEST_SUITE_P(
    Books, OwnExport,
    testing::Values(
        // Two meetings of one title on one day, and two untitled memos of that day.
        RoundTripCase{"SameTitleOnOneDay",
                      {Item(QDate(2026, 12, 14), QTime(9, 0), "开会", "", false, Repeat::None),
                       Item(QDate(2026, 12, 14), QTime(14, 0), "开会", "", false, Repeat::None),
                       Item(QDate(2026, 12, 14), std::nullopt, "", "", false, Repeat::None),
                       Item(QDate(2026, 12, 14), std::nullopt, "", "", false, Repeat::None)},
                      {Item(QDate(2026, 12, 14), QTime(9, 0), "开会", "", false, Repeat::None),
                       Item(QDate(2026, 12, 14), QTime(14, 0), "开会", "", false, Repeat::None),
                       Item(QDate(2026, 12, 14), std::nullopt, "", "", false, Repeat::None),
                       Item(QDate(2026, 12, 14), std::nullopt, "", "", false, Repeat::None)}},
        RoundTripCase{
            "BlanksAtTheEnds",
            {Item(QDate(2026, 12, 14), QTime(10, 0), "  开会", " 要点\t", false, Repeat::None),
             Item(QDate(2026, 12, 14), QTime(10, 0), "开会  ", "要点", false, Repeat::None),
             Item(QDate(2026, 12, 14), QTime(10, 0), "开会", "\n要点\n", false, Repeat::None)},
            {Item(QDate(2026, 12, 14), QTime(10, 0), "开会", "要点", false, Repeat::None),
             Item(QDate(2026, 12, 14), QTime(10, 0), "开会", "要点", false, Repeat::None),
             Item(QDate(2026, 12, 14), QTime(10, 0), "开会", "\n要点\n", false, Repeat::None)}},
        // Memos written on Windows by older copies end their lines with CR LF.
        RoundTripCase{"WindowsLineEnds",
                      {Item(QDate(2020, 1, 2), std::nullopt, "清单", "第一行\r\n第二行\r\n", true,
                            Repeat::None)},
                      {Item(QDate(2020, 1, 2), std::nullopt, "清单", "第一行\n第二行\n", true,
                            Repeat::None)}},
        RoundTripCase{
            "RepeatsAndReminders",
            {Item(QDate(2024, 2, 29), QTime(8, 5), "纪念日", "", true, Repeat::YearlySolar),
             Item(QDate(2012, 6, 10), std::nullopt, "奶奶生日", "", true, Repeat::YearlyLunar),
             Item(QDate(2025, 1, 29), QTime(7, 0), "春节", "拜年", false, Repeat::YearlyLunar)},
            {Item(QDate(2024, 2, 29), QTime(8, 5), "纪念日", "", true, Repeat::YearlySolar),
             Item(QDate(2012, 6, 10), std::nullopt, "奶奶生日", "", true, Repeat::YearlyLunar),
             Item(QDate(2025, 1, 29), QTime(7, 0), "春节", "拜年", false, Repeat::YearlyLunar)}}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

namespace {

// A calendar file of `events`, each a VEVENT's lines; "@UID@" stands for `uid`.
QByteArray Calendar(const std::vector<const char*>& events, const QString& uid = {}) {
    // Each event string must end its last line with CRLF, because END:VEVENT is appended right
    // after it. With the default empty uid, an "@UID@" placeholder becomes an empty value.
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\n";
    for (const char* event : events)
        text += "BEGIN:VEVENT\r\n" + QByteArray(event).replace("@UID@", uid.toUtf8()) +
                "END:VEVENT\r\n";
    return text + "END:VCALENDAR\r\n";
}

// The alarm the export writes for an all-day memo that reminds. The Unchanged case shows that an
// event carrying it matches a reminding memo such as kBill.
constexpr char kAlarm[] = "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:PT9H\r\nEND:VALARM\r\n";

// events holds the lines of each VEVENT, with "@UID@" where kBill's stored UID goes. updated and
// same are the counts expected in the import summary.
struct UpdateCase {
    const char* name;
    std::vector<QByteArray> events;
    AgendaItem expected; // the memo afterwards
    int updated;         // 1, or 0 when the event is the memo as it is
    int same;
};

void PrintTo(const UpdateCase& c, std::ostream* os) {
    *os << c.name;
}

class EventWithAKnownUid : public CalendarFiles, public testing::WithParamInterface<UpdateCase> {};

// The memo every update case starts from: all-day, with content and a reminder, and no repeat.
const AgendaItem kBill =
    Item(QDate(2026, 12, 12), std::nullopt, "交电费", "月底前", true, Repeat::None);

} // namespace

// A second memo on the same date shows that only the memo with the UID changes. The row count
// stays at two, because an event with a known UID never adds a memo.
TEST_P(EventWithAKnownUid, UpdatesThatMemoInPlace) {
    const UpdateCase& c = GetParam();
    const auto id = AppendAgendaItem(path_, kBill);
    ASSERT_TRUE(id.ok());
    ASSERT_TRUE(AppendAgendaItem(
                    path_, Item(QDate(2026, 12, 12), std::nullopt, "别的", "", false, Repeat::None))
                    .ok());
    const auto stored = ReadAgendaItem(path_, *id);
    ASSERT_TRUE(stored.ok());
    const QString uid = stored->uid;
    // The QByteArrays stay alive in c.events, so the pointers from constData remain valid while
    // Calendar copies them.
    std::vector<const char*> events;
    for (const QByteArray& event : c.events)
        events.push_back(event.constData());
    const QString ics = dir_.filePath(QStringLiteral("changed.ics"));
    ASSERT_TRUE(WriteFile(ics, Calendar(events, uid)));
    const QByteArray before = FileHash(path_);

    const FileOutcome outcome = ImportCalendarFile(path_, ics);
    ASSERT_TRUE(outcome.ok) << qPrintable(outcome.message);
    EXPECT_TRUE(outcome.message.contains(ImportSummary(0, c.updated, c.same)))
        << qPrintable(outcome.message);
    EXPECT_EQ(notefiles::RowCount(path_), 2);
    const auto after = ReadAgendaItem(path_, *id);
    ASSERT_TRUE(after.ok());
    EXPECT_EQ(Describe(*after), Describe(c.expected));
    EXPECT_EQ(after->uid, uid);
    // The file must be byte for byte the same only when nothing differed; a rewrite is free to
    // change it.
    if (c.updated == 0) {
        EXPECT_EQ(FileHash(path_), before);
    }
}

// In ContentGone, an event without DESCRIPTION empties the content. In DateAndTime, a floating
// DTSTART sets both the date and the time. In RepeatAndNoReminder, RRULE:FREQ=YEARLY gives a solar
// yearly repeat and the missing VALARM turns the reminder off. In TwiceInTheFile, the first event
// of the UID rewrites the memo; the second counts as the same and its other date and title are not
// applied.
INSTANTIATE_TEST_SUITE_P(
    Changes, EventWithAKnownUid,
    testing::Values(
        UpdateCase{"Unchanged",
                   {QByteArray("UID:@UID@\r\nDTSTART;VALUE=DATE:20261212\r\nSUMMARY:交电费\r\n"
                               "DESCRIPTION:月底前\r\n") +
                    kAlarm},
                   kBill,
                   0,
                   1},
        UpdateCase{"Title",
                   {QByteArray("UID:@UID@\r\nDTSTART;VALUE=DATE:20261212\r\nSUMMARY:交水费\r\n"
                               "DESCRIPTION:月底前\r\n") +
                    kAlarm},
                   Item(QDate(2026, 12, 12), std::nullopt, "交水费", "月底前", true, Repeat::None),
                   1,
                   0},
        UpdateCase{
            "ContentGone",
            {QByteArray("UID:@UID@\r\nDTSTART;VALUE=DATE:20261212\r\nSUMMARY:交电费\r\n") + kAlarm},
            Item(QDate(2026, 12, 12), std::nullopt, "交电费", "", true, Repeat::None),
            1,
            0},
        UpdateCase{"DateAndTime",
                   {QByteArray("UID:@UID@\r\nDTSTART:20261215T083000\r\nSUMMARY:交电费\r\n"
                               "DESCRIPTION:月底前\r\n") +
                    kAlarm},
                   Item(QDate(2026, 12, 15), QTime(8, 30), "交电费", "月底前", true, Repeat::None),
                   1,
                   0},
        UpdateCase{
            "RepeatAndNoReminder",
            {"UID:@UID@\r\nDTSTART;VALUE=DATE:20261212\r\nRRULE:FREQ=YEARLY\r\n"
             "SUMMARY:交电费\r\nDESCRIPTION:月底前\r\n"},
            Item(QDate(2026, 12, 12), std::nullopt, "交电费", "月底前", false, Repeat::YearlySolar),
            1,
            0},
        // The first event of a UID is taken, a second one of the same file is a duplicate.
        UpdateCase{
            "TwiceInTheFile",
            {QByteArray("UID:@UID@\r\nDTSTART;VALUE=DATE:20261212\r\nSUMMARY:交燃气费\r\n"
                        "DESCRIPTION:月底前\r\n") +
                 kAlarm,
             "UID:@UID@\r\nDTSTART;VALUE=DATE:20261213\r\nSUMMARY:另一个\r\n"},
            Item(QDate(2026, 12, 12), std::nullopt, "交燃气费", "月底前", true, Repeat::None),
            1,
            1}),
    [](const testing::TestParamInfo<UpdateCase>& info) { return std::string(info.param.name); });

namespace {

// event is the lines of one VEVENT. imported is 1 when it must become a new memo, and 0 when it
// equals a memo of the book.
struct WithoutUidCase {
    const char* name;
    const char* event;
    int imported; // 0: the same as a memo of the book
};

void PrintTo(const WithoutUidCase& c, std::ostream* os) {
    *os << c.name;
}

class EventWithoutUid : public CalendarFiles, public testing::WithParamInterface<WithoutUidCase> {};

} // namespace

// The book holds a timed memo with content, and an all-day memo whose title has blanks at both
// ends and whose content has a CR LF. Each case is a single event, so it counts either as imported
// or as the same, never both.
TEST_P(EventWithoutUid, IsTheSameMemoOnlyWithTheSameDateTimeTitleAndContent) {
    const WithoutUidCase& c = GetParam();
    ASSERT_TRUE(AppendAgendaItem(path_, Item(QDate(2026, 12, 14), QTime(9, 0), "开会", "讨论预算",
                                             false, Repeat::None))
                    .ok());
    ASSERT_TRUE(AppendAgendaItem(path_, Item(QDate(2026, 12, 15), std::nullopt, " 复盘 ",
                                             "第一行\r\n第二行", false, Repeat::None))
                    .ok());
    const QString ics = dir_.filePath(QStringLiteral("plain.ics"));
    ASSERT_TRUE(WriteFile(ics, Calendar({c.event})));
    const FileOutcome outcome = ImportCalendarFile(path_, ics);
    ASSERT_TRUE(outcome.ok) << qPrintable(outcome.message);
    EXPECT_TRUE(outcome.message.contains(ImportSummary(c.imported, 0, 1 - c.imported)))
        << qPrintable(outcome.message);
    EXPECT_EQ(notefiles::RowCount(path_), 2 + c.imported);
    // A memo imported without a UID (or with the book-local one of the first exports) gets one.
    const auto items = ReadAgenda(path_);
    ASSERT_TRUE(items.ok());
    // This includes a memo just imported from an event without a UID, which must have been given a
    // fresh UUID.
    for (const AgendaItem& item : *items)
        EXPECT_TRUE(IsUuid(item.uid)) << item.uid.toStdString();
}

// AllDay differs from the 09:00 memo only in having no time, and that is enough to import it.
// NoContent differs only by its empty content. BlanksInTheBook matches the second memo, because
// the blanks at the ends of its title and the CR in its content are not compared. A vantor-memo-
// UID is treated as no UID, so the last two cases fall back to comparing fields.
INSTANTIATE_TEST_SUITE_P(
    Events, EventWithoutUid,
    testing::Values(
        WithoutUidCase{"Same",
                       "DTSTART:20261214T090000\r\nSUMMARY:开会\r\nDESCRIPTION:讨论预算\r\n", 0},
        WithoutUidCase{"OtherTime",
                       "DTSTART:20261214T140000\r\nSUMMARY:开会\r\nDESCRIPTION:讨论预算\r\n", 1},
        WithoutUidCase{
            "AllDay", "DTSTART;VALUE=DATE:20261214\r\nSUMMARY:开会\r\nDESCRIPTION:讨论预算\r\n", 1},
        WithoutUidCase{"OtherDay",
                       "DTSTART:20261213T090000\r\nSUMMARY:开会\r\nDESCRIPTION:讨论预算\r\n", 1},
        WithoutUidCase{"OtherTitle",
                       "DTSTART:20261214T090000\r\nSUMMARY:开会2\r\nDESCRIPTION:讨论预算\r\n", 1},
        WithoutUidCase{"OtherContent",
                       "DTSTART:20261214T090000\r\nSUMMARY:开会\r\nDESCRIPTION:讨论决算\r\n", 1},
        WithoutUidCase{"NoContent", "DTSTART:20261214T090000\r\nSUMMARY:开会\r\n", 1},
        // What a file cannot carry does not make another memo: blanks at the ends, CR LF.
        WithoutUidCase{"BlanksInTheFile",
                       "DTSTART:20261214T090000\r\nSUMMARY:  开会 \r\nDESCRIPTION:讨论预算\r\n", 0},
        WithoutUidCase{"BlanksInTheBook",
                       "DTSTART;VALUE=DATE:20261215\r\nSUMMARY:复盘\r\n"
                       "DESCRIPTION:第一行\\n第二行\r\n",
                       0},
        // The first exports named memos by their id in their own book: no identity.
        WithoutUidCase{"BookLocalUidOfTheSameMemo",
                       "UID:vantor-memo-1\r\nDTSTART:20261214T090000\r\nSUMMARY:开会\r\n"
                       "DESCRIPTION:讨论预算\r\n",
                       0},
        WithoutUidCase{"BookLocalUidOfAnotherMemo",
                       "UID:vantor-memo-1\r\nDTSTART:20261214T100000\r\nSUMMARY:开会\r\n"
                       "DESCRIPTION:讨论预算\r\n",
                       1}),
    [](const testing::TestParamInfo<WithoutUidCase>& info) {
        // The parameter name becomes part of each generated test's name.
        return std::string(info.param.name);
    });

// Rows inserted straight into beiwang stand for a book an older copy wrote. The count over
// sqlite_master confirms that no memo_uid table exists yet.
TEST_F(CalendarFiles, AnOlderBookGetsItsUidsAtExportAndKeepsEveryMemo) {
    // The memo table alone, as an older copy writes it: no UIDs, no rules.
    ASSERT_TRUE(notefiles::Query(path_, "INSERT INTO beiwang (sdate, stitle, scontent, stip) VALUES"
                                        " ('2019-05-01', '劳动节', '休息', '是'),"
                                        " ('2019-10-01 08:00:00', '国庆', '', '否'),"
                                        " ('2019-10-01', '国庆', '', '否')")
                    .isEmpty());
    // Flattens each row into one string, in id order, so the test can show that storing UIDs never
    // touches beiwang's own columns.
    const char* rowsSql = "SELECT id || '|' || sdate || '|' || stitle || '|' || scontent || '|' ||"
                          " stip FROM beiwang ORDER BY id";
    QStringList rows = notefiles::Query(path_, rowsSql);
    const char* uidTable = "SELECT count(*) FROM sqlite_master WHERE name = 'memo_uid'";
    ASSERT_EQ(notefiles::Query(path_, uidTable), QStringList{QStringLiteral("0")});

    // Reading gives each memo a UID without writing; it is the one the export then stores.
    const QByteArray untouched = FileHash(path_);
    // These UIDs are derived, not stored: the hash shows the file unchanged. The two rows titled
    // '国庆', which differ only by a time, still get different UIDs.
    const auto read = ReadAgenda(path_);
    ASSERT_TRUE(read.ok());
    QStringList derived;
    for (const AgendaItem& item : *read)
        derived << item.uid;
    EXPECT_EQ(FileHash(path_), untouched);
    ASSERT_EQ(derived.size(), 3);
    EXPECT_EQ(QSet<QString>(derived.begin(), derived.end()).size(), 3);
    for (const QString& uid : derived)
        EXPECT_TRUE(IsUuid(uid)) << uid.toStdString();
    // A change in the editor keeps the UID the memo was read with, though it was derived from
    // what the memo held before.
    AgendaItem changed = (*read)[0];
    // The uid field is set to junk. The export must still give the UID derived at reading, so
    // UpdateAgendaItem does not write it, even though the title that UID came from has changed.
    changed.title = QStringLiteral("劳动节放假");
    changed.uid = QStringLiteral("not looked at");
    ASSERT_TRUE(UpdateAgendaItem(path_, changed).ok());
    // Keeps the expected rows in step with the edit, so the later comparison checks only that
    // exporting left beiwang alone.
    rows[0].replace(QStringLiteral("劳动节"), QStringLiteral("劳动节放假"));

    const QString first = dir_.filePath(QStringLiteral("first.ics"));
    ASSERT_TRUE(ExportCalendarFile(path_, first, QDate(2026, 12, 12)).ok);
    EXPECT_EQ(UidsOf(first), derived);
    // The first export stores the derived UIDs in memo_uid, one per id, in the same order as the
    // events.
    EXPECT_EQ(notefiles::Query(path_, "SELECT uid FROM memo_uid ORDER BY id"), derived);
    EXPECT_EQ(notefiles::Query(path_, rowsSql), rows);

    // Every export after that gives the same, and writes nothing.
    const QByteArray stored = FileHash(path_);
    const QString second = dir_.filePath(QStringLiteral("second.ics"));
    ASSERT_TRUE(ExportCalendarFile(path_, second, QDate(2026, 12, 13)).ok);
    EXPECT_EQ(UidsOf(second), derived);
    // The UIDs are already stored, so this export writes nothing to the book, even with a
    // different today.
    EXPECT_EQ(FileHash(path_), stored);

    // An older copy adds a memo: it gets its UID at the next export; the others keep theirs.
    ASSERT_TRUE(notefiles::Query(path_, "INSERT INTO beiwang (sdate, stitle, scontent, stip)"
                                        " VALUES ('2020-01-01', '元旦', '', '否')")
                    .isEmpty());
    const QString third = dir_.filePath(QStringLiteral("third.ics"));
    // The row added by the older copy gets its UID at this export. The test expects it last, as a
    // new UUID, with the three earlier UIDs unchanged ahead of it.
    ASSERT_TRUE(ExportCalendarFile(path_, third, QDate(2026, 12, 13)).ok);
    const QStringList uids = UidsOf(third);
    ASSERT_EQ(uids.size(), 4);
    EXPECT_EQ(uids.mid(0, 3), derived);
    EXPECT_TRUE(IsUuid(uids[3]) && !derived.contains(uids[3])) << uids[3].toStdString();
    EXPECT_EQ(notefiles::RowCount(path_), 4);
}

// Both books are copies of one template and are filled the same way, so the memos sit in matching
// positions. The test requires that no UID of one book's export appears in the other's.
TEST_F(CalendarFiles, TwoBooksExportsNeverShareAUid) {
    // Both books start as copies of the same empty file, as every user's book does, and get
    // the same memos through the program, and memos of their own from an older copy.
    const QString other = Fresh("other.db");
    QStringList uids[2];
    int book = 0;
    for (const QString& path : {path_, other}) {
        for (const AgendaItem& item : Sample())
            ASSERT_TRUE(AppendAgendaItem(path, item).ok());
        // Adds a memo through the memo-level append call, another path into the book, with an
        // empty content.
        ASSERT_TRUE(vantor::memo::AppendNote(path, QStringLiteral("2026-12-14"),
                                             QStringLiteral("开会"), {}, QStringLiteral("否"))
                        .ok());
        // The row inserted like an older copy's carries the book's number in its title, so only
        // the program-made memos are alike across the two books.
        const QByteArray insert =
            QStringLiteral("INSERT INTO beiwang (sdate, stitle, scontent,"
                           " stip) VALUES ('2019-05-01', '第 %1 本', '', '否')")
                .arg(book)
                .toUtf8();
        ASSERT_TRUE(notefiles::Query(path, insert.constData()).isEmpty());
        const QString ics = dir_.filePath(QStringLiteral("book%1.ics").arg(book));
        ASSERT_TRUE(ExportCalendarFile(path, ics, QDate(2026, 12, 12)).ok);
        uids[book++] = UidsOf(ics);
    }
    ASSERT_EQ(uids[0].size(), uids[1].size());
    // Eight memos give eight events. More than eight UIDs means the lunar memo's dated copies are
    // compared as well.
    ASSERT_GT(uids[0].size(), 8);
    for (const QString& uid : uids[0])
        EXPECT_FALSE(uids[1].contains(uid)) << uid.toStdString();
}

// A second reader (python3-icalendar from Debian) finds every memo of an export, each with its
// own UID and title.
TEST_F(CalendarFiles, ASecondReaderFindsEveryMemoWithItsUid) {
    // The test is skipped, not failed, when /usr/bin/python3 cannot import the icalendar module
    // within thirty seconds.
    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), QStringLiteral("import icalendar")});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        GTEST_SKIP() << "python3-icalendar is not installed (scripts/setup installs it)";

    // Sample() plus four memos on one day: two with the same title that differ by time, and two
    // untitled memos alike in every field.
    std::vector<AgendaItem> book = Sample();
    book.push_back(Item(QDate(2026, 12, 14), QTime(9, 0), "开会", "", false, Repeat::None));
    book.push_back(Item(QDate(2026, 12, 14), QTime(14, 0), "开会", "", false, Repeat::None));
    book.push_back(Item(QDate(2026, 12, 14), std::nullopt, "", "", false, Repeat::None));
    book.push_back(Item(QDate(2026, 12, 14), std::nullopt, "", "", false, Repeat::None));
    for (const AgendaItem& item : book)
        ASSERT_TRUE(AppendAgendaItem(path_, item).ok());
    const QString ics = dir_.filePath(QStringLiteral("memos.ics"));
    ASSERT_TRUE(ExportCalendarFile(path_, ics, QDate(2026, 12, 12)).ok);

    // One line per event that is no dated copy of a lunar memo: UID, tab, title.
    const QString script = QStringLiteral(
        "import sys, icalendar\n"
        "cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())\n"
        "for ev in cal.walk('VEVENT'):\n"
        "    if 'RELATED-TO' in ev: continue\n"
        "    sys.stdout.write(str(ev['UID']) + '\\t' + str(ev.get('SUMMARY', '')) + '\\n')\n");
    QProcess reader;
    // The script is passed after -c, and the calendar path arrives as sys.argv[1].
    reader.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, ics});
    ASSERT_TRUE(reader.waitForFinished(30000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    QStringList seen = QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\n'));
    // The final newline leaves an empty string after splitting, and removeAll drops it. Untitled
    // memos still give a non-empty line, because the UID and tab come first.
    seen.removeAll(QString());
    std::sort(seen.begin(), seen.end());

    const auto stored = ReadAgenda(path_);
    ASSERT_TRUE(stored.ok());
    QStringList expected;
    for (const AgendaItem& item : *stored)
        expected << item.uid + QLatin1Char('\t') + item.title;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seen, expected);
    // Ten lines for ten memos: none lost and none doubled, with the dated copies left out by the
    // script's RELATED-TO check.
    EXPECT_EQ(seen.size(), qsizetype(book.size()));
}
