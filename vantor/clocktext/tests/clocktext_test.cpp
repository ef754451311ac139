#include "clocktext.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// The texts are written out here, not made by the code: a change of format or of the weekday
// names shows up as a failure.
TEST(ClockText, DatesWeekdaysAndTimesAsShown) {
    struct Case {
        QDate date;
        const char* dateText;
        const char* weekday;
    };
    const Case dates[] = {
        {QDate(2026, 12, 12), "2026-12-12", "星期六"},
        {QDate(2026, 12, 13), "2026-12-13", "星期日"},
        {QDate(2026, 12, 14), "2026-12-14", "星期一"},
        {QDate(2027, 1, 5), "2027-01-05", "星期二"},
        {QDate(2024, 2, 29), "2024-02-29", "星期四"},
        {QDate(2000, 3, 1), "2000-03-01", "星期三"},
        {QDate(1901, 2, 1), "1901-02-01", "星期五"},
        {QDate(2100, 12, 31), "2100-12-31", "星期五"},
    };
    struct TimeCase {
        QTime time;
        const char* text;
    };
    const TimeCase times[] = {
        {QTime(0, 0, 0), "00:00:00"},    {QTime(7, 5, 9), "07:05:09"},
        {QTime(12, 0, 0), "12:00:00"},   {QTime(13, 4, 5, 999), "13:04:05"},
        {QTime(23, 59, 59), "23:59:59"},
    };

    // Whatever the machine's own language, the texts stay the same.
    for (const QLocale& machine : {QLocale(QLocale::C), QLocale(QLocale::English),
                                   QLocale(QLocale::German), QLocale(QLocale::Arabic)}) {
        QLocale::setDefault(machine);
        SCOPED_TRACE(machine.name().toStdString());
        for (const Case& c : dates) {
            EXPECT_EQ(vantor::DateText(c.date), QString::fromUtf8(c.dateText));
            EXPECT_EQ(vantor::WeekdayText(c.date), QString::fromUtf8(c.weekday)) << c.dateText;
        }
        for (const TimeCase& c : times)
            EXPECT_EQ(vantor::TimeText(c.time), QString::fromUtf8(c.text));
    }
    QLocale::setDefault(QLocale::system());
}

} // namespace
