// vantor-cal: prints a month or a year like cal(1), with the lunar day, solar term or festival
// under each day and the holiday arrangement's 休/班 beside the day; or the lunar dates of a
// range of days, one tab-separated line each; or the solar terms of a year with their Beijing
// times; or a year's holiday arrangement. For scripts and backups it also lists the memo book's
// occurrences in a range of days, and exports or imports the memo book as a calendar file, as
// the menu commands of Vantor do.

#include "agendastore.h"
#include "datafolder.h"
#include "holidays.h"
#include "icalendar.h"
#include "lunarcalendar.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace vantor::lunar;

namespace {

constexpr const char* kUsage =
    "usage: vantor-cal [YEAR [MONTH]] | --tsv FROM TO | --terms YEAR | --holidays YEAR | "
    "[--db NOTE.DB] --agenda FROM TO | [--db NOTE.DB] --export FILE | "
    "[--db NOTE.DB] --import FILE  (YEAR 1700-2300, dates yyyy-mm-dd)";
constexpr int kCellWidth = 7;
constexpr const char* kWeekdays[] = {"日", "一", "二", "三", "四", "五", "六"};

int Usage(const std::string& problem) {
    std::fprintf(stderr, "vantor-cal: %s; %s\n", problem.c_str(), kUsage);
    return 2;
}

// A whole number made of digits only.
std::optional<int> ParseNumber(std::string_view text, std::size_t maxDigits) {
    if (text.empty() || text.size() > maxDigits)
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<int> ParseYear(std::string_view text) {
    const std::optional<int> year = ParseNumber(text, 4);
    if (!year || *year < kFirstYear || *year > kLastYear)
        return std::nullopt;
    return year;
}

struct Date {
    int y, m, d;
};

// "yyyy-mm-dd", a real date within the calendar's range.
std::optional<Date> ParseDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const auto y = ParseYear(text.substr(0, 4));
    const auto m = ParseNumber(text.substr(5, 2), 2);
    const auto d = ParseNumber(text.substr(8, 2), 2);
    if (!y || !m || !d || !IsValidDate(*y, *m, *d))
        return std::nullopt;
    return Date{*y, *m, *d};
}

long DayNumber(const Date& date) {
    // Days since 1970-01-01 in the proleptic Gregorian calendar.
    using namespace std::chrono;
    return sys_days{year{date.y} / date.m / date.d}.time_since_epoch().count();
}

// FROM and TO after an option: two dates, FROM not after TO. On a wrong argument, the problem
// to print with the usage line.
struct DateRange {
    Date from, to;
};
std::optional<DateRange> ParseDateRange(const std::vector<std::string_view>& args,
                                        std::string& problem) {
    if (args.size() != 3) {
        problem = std::string(args[0]) + " takes two dates";
        return std::nullopt;
    }
    const auto from = ParseDate(args[1]);
    const auto to = ParseDate(args[2]);
    if (!from || !to) {
        problem = "not a date in 1700-2300: " + std::string(from ? args[2] : args[1]);
        return std::nullopt;
    }
    if (DayNumber(*from) > DayNumber(*to)) {
        problem = "FROM is after TO";
        return std::nullopt;
    }
    return DateRange{*from, *to};
}

Date FromDayNumber(long days) {
    using namespace std::chrono;
    const year_month_day ymd{sys_days{std::chrono::days{days}}};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

// Columns a text takes in a terminal: Chinese characters take two.
int DisplayWidth(std::string_view text) {
    int width = 0;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        width += length == 1 ? 1 : 2;
        i += length;
    }
    return width;
}

std::string PadLeft(const std::string& text, int width) {
    return std::string(static_cast<std::size_t>(std::max(0, width - DisplayWidth(text))), ' ') +
           text;
}

// "休" for a day off of a holiday, "班" for a make-up workday, else empty.
std::string HolidayMark(int year, int month, int day) {
    switch (vantor::holidays::Holidays().lookup(QDate(year, month, day)).kind) {
    case vantor::holidays::DayKind::DayOff:
        return "休";
    case vantor::holidays::DayKind::MakeUpWorkday:
        return "班";
    default:
        return {};
    }
}

std::string Centered(const std::string& text, int width) {
    return std::string(static_cast<std::size_t>(std::max(0, (width - DisplayWidth(text)) / 2)),
                       ' ') +
           text;
}

std::string TrimRight(std::string text) {
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

void PrintMonth(std::string& out, int year, int month) {
    const LunarCalendar& calendar = SharedCalendar();
    const LunarDate first = *calendar.Convert(year, month, 1);
    std::string title =
        std::to_string(year) + "年" + std::to_string(month) + "月  " + DateText1(first);
    const LunarDate last = *calendar.Convert(year, month, DaysInMonth(year, month));
    if (last.year != first.year)
        title += " / " + DateText1(last);
    out += Centered(title, 7 * kCellWidth) + "\n";
    std::string header;
    for (const char* weekday : kWeekdays)
        header += PadLeft(weekday, kCellWidth);
    out += header + "\n";

    const int offset = static_cast<int>((DayNumber({year, month, 1}) + 4) % 7); // 0 = Sunday
    const int days = DaysInMonth(year, month);
    for (int start = 1 - offset; start <= days; start += 7) {
        std::string numbers, labels;
        for (int d = start; d < start + 7; ++d) {
            if (d < 1 || d > days) {
                numbers += std::string(kCellWidth, ' ');
                labels += std::string(kCellWidth, ' ');
                continue;
            }
            // The mark stands left of the number, which keeps its column.
            const std::string mark = HolidayMark(year, month, d);
            numbers += mark.empty() ? PadLeft(std::to_string(d), kCellWidth)
                                    : PadLeft(mark + PadLeft(std::to_string(d), 3), kCellWidth);
            labels += PadLeft(DayLabel(calendar, year, month, d), kCellWidth);
        }
        out += TrimRight(numbers) + "\n" + TrimRight(labels) + "\n";
    }
}

std::string Join(const std::vector<std::string>& items) {
    if (items.empty())
        return "-";
    std::string joined;
    for (const std::string& item : items)
        joined += (joined.empty() ? "" : ",") + item;
    return joined;
}

void PrintTsv(std::string& out, const Date& from, const Date& to) {
    const LunarCalendar& calendar = SharedCalendar();
    char date[16];
    for (long n = DayNumber(from); n <= DayNumber(to); ++n) {
        const Date day = FromDayNumber(n);
        const LunarDate lunar = *calendar.Convert(day.y, day.m, day.d);
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", day.y, day.m, day.d);
        out += std::string(date) + '\t' + std::to_string(lunar.year) + '\t' +
               std::to_string(lunar.month) + '\t' + (lunar.leap ? "1" : "0") + '\t' +
               std::to_string(lunar.day) + '\t' + DateText1(lunar) + '\t' + DateText2(lunar) +
               '\t' + (lunar.term >= 0 ? TermName(lunar.term) : "-") + '\t' +
               Join(calendar.Festivals(day.y, day.m, day.d)) + '\t' +
               [&] {
                   const std::string mark = HolidayMark(day.y, day.m, day.d);
                   return mark.empty() ? std::string("-") : mark;
               }() +
               '\n';
    }
}

void PrintTerms(std::string& out, int year) {
    char line[64];
    for (const SolarTermTime& t : SharedCalendar().SolarTerms(year)) {
        const int minute = RoundedMinute(t);
        std::snprintf(line, sizeof line, "\t%04d-%02d-%02d %02d:%02d\n", t.year, t.month, t.day,
                      minute / 60, minute % 60);
        out += TermName(t.index) + line;
    }
}

// The days of a year's arrangement; false if the year is not known.
bool PrintHolidays(std::string& out, int year) {
    const auto& table = vantor::holidays::Holidays();
    if (!table.yearKnown(year))
        return false;
    for (const vantor::holidays::HolidayDay& day : table.arrangement(year)) {
        out += day.date.toString(Qt::ISODate).toStdString() + '\t' + (day.dayOff ? "休" : "班") +
               '\t' + day.name.toStdString() + '\n';
    }
    return true;
}

Date Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void Tell(const QString& text) {
    std::fprintf(stderr, "vantor-cal: %s\n", text.toLocal8Bit().constData());
}

// The memo book: the one given with --db, else the one Vantor uses. Choosing Vantor's may have
// to copy the installed empty book first; when that fails the reason goes to standard error
// instead of a message box (a terminal program opens no window), and the store then reports the
// missing file.
QString NoteBook(const std::optional<std::string_view>& given) {
    if (given)
        return QString::fromLocal8Bit(given->data(), static_cast<qsizetype>(given->size()));
    return vantor::NoteDbFile([](const QString& problem) {
        Tell(QString(problem).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    });
}

QString DamagedNote(const QString& notePath) {
    return QStringLiteral("备忘录数据库 %1 已损坏，只处理了仍能读出的备忘录；请在 Vantor 中修复。")
        .arg(QDir::toNativeSeparators(notePath));
}

// A title on one line of its own: tabs and line breaks become blanks.
QString OneLine(QString title) {
    for (QChar& c : title) {
        if (c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' ||
            c == QChar(0x85) || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return title;
}

// The occurrences of the memo book in [from, to]: date, time of day (or "-"), title.
int PrintAgenda(std::string& out, const QString& notePath, const Date& from, const Date& to) {
    namespace agenda = vantor::agenda;
    const auto occurrences =
        agenda::ReadAgendaBetween(notePath, QDate(from.y, from.m, from.d), QDate(to.y, to.m, to.d),
                                  agenda::AgendaDetail::Titles);
    if (!occurrences) {
        Tell(vantor::memo::DescribeNoteError(occurrences.error()));
        return 1;
    }
    for (const agenda::AgendaOccurrence& occurrence : *occurrences) {
        const agenda::AgendaItem& item = occurrence.item;
        out += (occurrence.day.toString(u"yyyy-MM-dd") + u'\t' +
                (item.time ? item.time->toString(u"HH:mm") : QStringLiteral("-")) + u'\t' +
                OneLine(item.title) + u'\n')
                   .toStdString();
    }
    if (vantor::memo::IsNoteDbDamaged(notePath)) {
        Tell(DamagedNote(notePath));
        return 1;
    }
    return 0;
}

// The menu's export or import; the summary goes to standard error.
int ExchangeFile(bool exporting, const QString& notePath, std::string_view file) {
    const QString icsPath =
        QString::fromLocal8Bit(file.data(), static_cast<qsizetype>(file.size()));
    const vantor::ical::FileOutcome outcome =
        exporting ? vantor::ical::ExportCalendarFile(notePath, icsPath)
                  : vantor::ical::ImportCalendarFile(notePath, icsPath);
    Tell(outcome.message);
    if (outcome.ok && exporting && vantor::memo::IsNoteDbDamaged(notePath)) {
        Tell(DamagedNote(notePath));
        return 1;
    }
    return outcome.ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    std::string out;

    // --db NOTE.DB, before the command, names the memo book of the memo book's commands.
    std::optional<std::string_view> db;
    if (!args.empty() && args[0] == "--db") {
        if (args.size() < 2 || args[1].empty())
            return Usage("--db takes the path of a memo book");
        db = args[1];
        args.erase(args.begin(), args.begin() + 2);
        if (args.empty() ||
            (args[0] != "--agenda" && args[0] != "--export" && args[0] != "--import"))
            return Usage("--db goes with --agenda, --export or --import");
    }

    if (args.empty()) {
        const Date today = Today();
        if (today.y < kFirstYear || today.y > kLastYear)
            return Usage("today lies outside the calendar's years");
        PrintMonth(out, today.y, today.m);
    } else if (args[0] == "-h" || args[0] == "--help") {
        std::printf("%s\n", kUsage);
        return 0;
    } else if (args[0] == "--tsv" || args[0] == "--agenda") {
        std::string problem;
        const std::optional<DateRange> range = ParseDateRange(args, problem);
        if (!range)
            return Usage(problem);
        if (args[0] == "--tsv") {
            PrintTsv(out, range->from, range->to);
        } else {
            QCoreApplication app(argc, argv); // where the program lies decides the memo book
            const int status = PrintAgenda(out, NoteBook(db), range->from, range->to);
            std::fwrite(out.data(), 1, out.size(), stdout);
            return std::fflush(stdout) == 0 ? status : 1;
        }
    } else if (args[0] == "--export" || args[0] == "--import") {
        if (args.size() != 2 || args[1].empty())
            return Usage(std::string(args[0]) + " takes one file");
        QCoreApplication app(argc, argv);
        return ExchangeFile(args[0] == "--export", NoteBook(db), args[1]);
    } else if (args[0] == "--terms") {
        if (args.size() != 2)
            return Usage("--terms takes one year");
        const auto year = ParseYear(args[1]);
        if (!year)
            return Usage("not a year in 1700-2300: " + std::string(args[1]));
        PrintTerms(out, *year);
    } else if (args[0] == "--holidays") {
        if (args.size() != 2)
            return Usage("--holidays takes one year");
        const auto year = ParseYear(args[1]);
        if (!year)
            return Usage("not a year in 1700-2300: " + std::string(args[1]));
        if (!PrintHolidays(out, *year)) {
            const QList<int> known = vantor::holidays::Holidays().knownYears();
            if (!known.isEmpty() && *year > known.last())
                std::fprintf(stderr, "vantor-cal: %d年节假日安排尚未公布\n", *year);
            else
                std::fprintf(stderr, "vantor-cal: 没有%d年的节假日安排\n", *year);
            return 1;
        }
    } else if (args.size() <= 2) {
        const auto year = ParseYear(args[0]);
        if (!year)
            return Usage("not a year in 1700-2300: " + std::string(args[0]));
        if (args.size() == 2) {
            const auto month = ParseNumber(args[1], 2);
            if (!month || *month < 1 || *month > 12)
                return Usage("not a month 1-12: " + std::string(args[1]));
            PrintMonth(out, *year, *month);
        } else {
            for (int month = 1; month <= 12; ++month) {
                if (month > 1)
                    out += "\n";
                PrintMonth(out, *year, month);
            }
        }
    } else {
        return Usage("too many arguments");
    }

    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
