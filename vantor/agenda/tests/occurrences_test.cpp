#include "occurrences.h"

#include <gtest/gtest.h>

#include <vector>

using vantor::agenda::AgendaItem;
using vantor::agenda::OccurrenceIndex;
using vantor::agenda::Occurrences;
using vantor::agenda::OccursOn;
using vantor::agenda::Repeat;

namespace {

struct Case {
    const char* name;
    QDate origin;
    Repeat repeat;
    QDate from, to;
    std::vector<QDate> expected; // every occurrence in [from, to]
    std::vector<QDate> absent;   // days in [from, to] that must not occur
};

AgendaItem itemOf(const Case& c) {
    AgendaItem item;
    item.date = c.origin;
    item.repeat = c.repeat;
    return item;
}

const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"plain memo: its own date only",
         QDate(2026, 12, 12),
         Repeat::None,
         QDate(2020, 1, 1),
         QDate(2030, 12, 31),
         {QDate(2026, 12, 12)},
         {QDate(2027, 12, 12)}},
        {"solar: same month and day, never before the memo",
         QDate(2024, 3, 8),
         Repeat::YearlySolar,
         QDate(2023, 1, 1),
         QDate(2026, 12, 31),
         {QDate(2024, 3, 8), QDate(2025, 3, 8), QDate(2026, 3, 8)},
         {QDate(2023, 3, 8)}},
        {"solar 29 February: the 28th in common years, 2100 included",
         QDate(2012, 2, 29),
         Repeat::YearlySolar,
         QDate(2013, 1, 1),
         QDate(2016, 12, 31),
         {QDate(2013, 2, 28), QDate(2014, 2, 28), QDate(2015, 2, 28), QDate(2016, 2, 29)},
         {QDate(2013, 3, 1), QDate(2016, 2, 28)}},
        {"solar 29 February in 2100",
         QDate(2096, 2, 29),
         Repeat::YearlySolar,
         QDate(2100, 1, 1),
         QDate(2100, 12, 31),
         {QDate(2100, 2, 28)},
         {QDate(2100, 3, 1)}},
        {"solar memo far in the past",
         QDate(1900, 6, 15),
         Repeat::YearlySolar,
         QDate(2026, 1, 1),
         QDate(2026, 12, 31),
         {QDate(2026, 6, 15)},
         {}},
        {"solar memo far in the future: nothing yet",
         QDate(2200, 1, 1),
         Repeat::YearlySolar,
         QDate(2026, 1, 1),
         QDate(2026, 12, 31),
         {},
         {QDate(2026, 1, 1)}},
        // 腊月三十 of 2019 (2020-01-24): in later years the last day of 腊月, which is 除夕,
        // the 29th where 腊月 has 29 days (2022-01-31, 2025-01-28, 2026-02-16).
        {"lunar 三十 across years with and without that day",
         QDate(2020, 1, 24),
         Repeat::YearlyLunar,
         QDate(2020, 1, 1),
         QDate(2026, 12, 31),
         {QDate(2020, 1, 24), QDate(2021, 2, 11), QDate(2022, 1, 31), QDate(2023, 1, 21),
          QDate(2024, 2, 9), QDate(2025, 1, 28), QDate(2026, 2, 16)},
         {QDate(2022, 1, 30), QDate(2025, 1, 27), QDate(2026, 2, 15)}},
        // 闰四月初一 2012 (2012-05-21) comes back on 四月初一: 2013-05-10, 2014-04-29.
        {"lunar leap-month origin recurs in the ordinary month",
         QDate(2012, 5, 21),
         Repeat::YearlyLunar,
         QDate(2012, 1, 1),
         QDate(2014, 12, 31),
         {QDate(2012, 5, 21), QDate(2013, 5, 10), QDate(2014, 4, 29)},
         {QDate(2012, 4, 21)}},
        // 四月初一 2011 (2011-05-03) in 2012 falls on the ordinary 四月初一 (2012-04-21), not on
        // 闰四月初一 (2012-05-21).
        {"lunar ordinary month in a year with its leap month",
         QDate(2011, 5, 3),
         Repeat::YearlyLunar,
         QDate(2012, 1, 1),
         QDate(2012, 12, 31),
         {QDate(2012, 4, 21)},
         {QDate(2012, 5, 21)}},
        // 1949-10-01 was 八月初十; 中秋 2026 is 2026-09-25, so 八月初十 is 2026-09-20.
        {"lunar memo far in the past",
         QDate(1949, 10, 1),
         Repeat::YearlyLunar,
         QDate(2026, 1, 1),
         QDate(2026, 12, 31),
         {QDate(2026, 9, 20)},
         {QDate(2026, 10, 1)}},
        {"lunar memo far in the future: nothing yet",
         QDate(2250, 5, 1),
         Repeat::YearlyLunar,
         QDate(2026, 1, 1),
         QDate(2026, 12, 31),
         {},
         {}},
        {"lunar memo beyond the computed years keeps its own date",
         QDate(2400, 5, 1),
         Repeat::YearlyLunar,
         QDate(2400, 1, 1),
         QDate(2401, 12, 31),
         {QDate(2400, 5, 1)},
         {QDate(2401, 5, 1)}},
    };
    return table;
}

} // namespace

TEST(Occurrences, OverAWholeSpan) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Occurrences(itemOf(c), c.from, c.to), c.expected);
    }
}

TEST(Occurrences, DayByDay) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        for (const QDate& day : c.expected)
            EXPECT_TRUE(OccursOn(itemOf(c), day)) << day.toString(Qt::ISODate).toStdString();
        for (const QDate& day : c.absent)
            EXPECT_FALSE(OccursOn(itemOf(c), day)) << day.toString(Qt::ISODate).toStdString();
    }
}

// The index serves a month on the screen: each expected day is found inside the six weeks
// around it, and nothing else is.
TEST(Occurrences, IndexOfAShownMonth) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        for (const QDate& day : c.expected) {
            const QDate first = day.addDays(-20), last = day.addDays(21);
            std::vector<QDate> inPage;
            for (const QDate& d : c.expected)
                if (d >= first && d <= last)
                    inPage.push_back(d);
            EXPECT_EQ(OccurrenceIndex(first, last).Dates(itemOf(c)), inPage);
        }
        for (const QDate& day : c.absent) {
            const auto dates = OccurrenceIndex(day, day).Dates(itemOf(c));
            EXPECT_TRUE(dates.empty()) << day.toString(Qt::ISODate).toStdString();
        }
    }
}

TEST(Occurrences, EmptyOrReversedSpanAndInvalidDates) {
    AgendaItem item;
    item.date = QDate(2026, 12, 12);
    item.repeat = Repeat::YearlySolar;
    EXPECT_TRUE(Occurrences(item, QDate(2027, 1, 1), QDate(2026, 1, 1)).empty());
    EXPECT_TRUE(Occurrences(item, QDate(), QDate(2030, 1, 1)).empty());
    EXPECT_FALSE(OccursOn(item, QDate()));
    item.date = QDate();
    EXPECT_TRUE(Occurrences(item, QDate(2026, 1, 1), QDate(2030, 1, 1)).empty());
    EXPECT_TRUE(OccurrenceIndex(QDate(2026, 1, 1), QDate(2026, 1, 31)).Dates(item).empty());
}
