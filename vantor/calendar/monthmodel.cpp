#include "monthmodel.h"

#include "clocktext.h"
#include "lunarcalendar.h"

#include <QStringList>

namespace vantor {

namespace {

namespace lunar = vantor::lunar;

std::optional<lunar::LunarDate> Lunar(const QDate& date) {
    if (!date.isValid())
        return std::nullopt;
    return lunar::SharedCalendar().Convert(date.year(), date.month(), date.day());
}

QString U(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

bool MonthModel::InRange(const QDate& date) {
    return date.isValid() && date >= FirstDay() && date <= LastDay();
}

MonthModel::Page MonthModel::Cells(int year, int month, const QDate& today,
                                   const holidays::HolidayTable* table) {
    if (!table)
        table = &holidays::Holidays();
    Page page;
    const QDate first(year, month, 1);
    const QDate start = first.addDays(-(first.dayOfWeek() % 7)); // back to Sunday
    for (int i = 0; i < kRows * kColumns; ++i) {
        DayCell& cell = page[i];
        const QDate date = start.addDays(i);
        const int weekday = date.dayOfWeek();
        cell.weekend = weekday == 6 || weekday == 7;
        if (!InRange(date))
            continue;
        cell.date = date;
        cell.inMonth = date.month() == month && date.year() == year;
        cell.today = date == today;
        cell.holiday = table->lookup(date);
        if (cell.holiday.kind == holidays::DayKind::MakeUpWorkday)
            cell.weekend = false;
        const auto l = Lunar(date);
        const auto festivals =
            lunar::SharedCalendar().Festivals(date.year(), date.month(), date.day());
        if (!festivals.empty()) {
            cell.kind = DayCell::Kind::Festival;
            cell.label = U(festivals.front());
        } else if (l->term >= 0) {
            cell.kind = DayCell::Kind::Term;
            cell.label = U(lunar::TermName(l->term));
        } else if (l->day == 1) {
            cell.kind = DayCell::Kind::MonthStart;
            cell.label = U(lunar::MonthName(l->month, l->leap));
        } else {
            cell.kind = DayCell::Kind::LunarDay;
            cell.label = U(lunar::DayName(l->day));
        }
    }
    return page;
}

int MonthModel::IndexOf(const QDate& date) {
    const QDate first(date.year(), date.month(), 1);
    return first.dayOfWeek() % 7 + date.day() - 1;
}

QString MonthModel::DateText1(const QDate& date) {
    const auto l = Lunar(date);
    return l ? U(lunar::DateText1(*l)) : QString();
}

QString MonthModel::DateText2(const QDate& date) {
    const auto l = Lunar(date);
    return l ? U(lunar::DateText2(*l)) : QString();
}

QString MonthModel::Details(const QDate& date) {
    const auto l = Lunar(date);
    if (!l)
        return {};
    static const char* const kWeekdays[] = {"一", "二", "三", "四", "五", "六", "日"};
    QStringList lines;
    lines << QStringLiteral("%1年%2月%3日 星期%4")
                 .arg(date.year())
                 .arg(date.month())
                 .arg(date.day())
                 .arg(QString::fromUtf8(kWeekdays[date.dayOfWeek() - 1]));
    lines << QStringLiteral("农历%1%2（%3月%4天）")
                 .arg(U(lunar::DateText1(*l)), U(lunar::DateText2(*l)),
                      l->monthDays == 30 ? QStringLiteral("大") : QStringLiteral("小"))
                 .arg(l->monthDays);
    lines << QStringLiteral("%1年 %2月 %3日")
                 .arg(U(lunar::GanZhiName(l->yearGanZhi)), U(lunar::GanZhiName(l->monthGanZhi)),
                      U(lunar::GanZhiName(l->dayGanZhi)));
    if (l->term >= 0) {
        const auto terms = lunar::SharedCalendar().SolarTerms(date.year());
        const lunar::SolarTermTime& t = terms[l->term];
        const int minute = lunar::RoundedMinute(t);
        lines << QStringLiteral("节气：%1 %2:%3")
                     .arg(U(lunar::TermName(l->term)))
                     .arg(minute / 60, 2, 10, QLatin1Char('0'))
                     .arg(minute % 60, 2, 10, QLatin1Char('0'));
    }
    const auto festivals = lunar::SharedCalendar().Festivals(date.year(), date.month(), date.day());
    if (!festivals.empty()) {
        QStringList names;
        for (const std::string& f : festivals)
            names << U(f);
        lines << QStringLiteral("节日：") + names.join(QStringLiteral("、"));
    }
    const QString arrangement = holidays::DayText(date, holidays::Holidays());
    if (!arrangement.isEmpty())
        lines << arrangement;
    return lines.join(QLatin1Char('\n'));
}

QString MonthModel::DetailLine(const QDate& date) {
    const auto l = Lunar(date);
    if (!l)
        return {};
    QStringList parts;
    parts << DateText(date) << QStringLiteral("农历") + U(lunar::DateText2(*l));
    const holidays::DayInfo holiday = holidays::Holidays().lookup(date);
    const QString arrangement = holiday.kind == holidays::DayKind::Unpublished
                                    ? QString()
                                    : holidays::DayText(date, holidays::Holidays());
    for (const std::string& f :
         lunar::SharedCalendar().Festivals(date.year(), date.month(), date.day())) {
        if (U(f) != holiday.name || arrangement.isEmpty())
            parts << U(f);
    }
    if (l->term >= 0)
        parts << U(lunar::TermName(l->term));
    if (!arrangement.isEmpty())
        parts << arrangement;
    return parts.join(QStringLiteral("  "));
}

} // namespace vantor
