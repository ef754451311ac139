#include "monthmodel.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vantor {
namespace {

std::string S(const QString& s) {
    return s.toStdString();
}

// The calendar's tests see the embedded arrangements, whatever files the user running them has.
class EmbeddedHolidays : public ::testing::Environment {
    void SetUp() override { holidays::SetHolidaysForTesting(holidays::HolidayTable::Embedded()); }
};
[[maybe_unused]] auto* const kEmbeddedHolidays =
    ::testing::AddGlobalTestEnvironment(new EmbeddedHolidays);

TEST(MonthModelTest, PagesStartOnSundayAndHoldTheMonthsDays) {
    struct Case {
        int year, month;
        int firstColumn; // 0 = Sunday
        int days;
    };
    const Case cases[] = {
        {2026, 2, 0, 28}, // begins on a Sunday: no day of January shown
        {2024, 2, 4, 29}, {2026, 4, 3, 30}, {2026, 12, 2, 31}, {2026, 8, 6, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month));
        const holidays::HolidayTable none; // plain weekends, no arrangement
        const MonthModel::Page page = MonthModel::Cells(c.year, c.month, QDate(2000, 1, 1), &none);
        int inMonth = 0;
        for (int i = 0; i < static_cast<int>(page.size()); ++i) {
            const DayCell& cell = page[i];
            ASSERT_TRUE(cell.date.isValid());
            EXPECT_EQ(cell.date.dayOfWeek() % 7, i % 7);
            EXPECT_EQ(cell.weekend, i % 7 == 0 || i % 7 == 6);
            if (cell.inMonth)
                ++inMonth;
            if (i < c.firstColumn || i >= c.firstColumn + c.days) {
                EXPECT_FALSE(cell.inMonth) << i;
                EXPECT_FALSE(cell.label.isEmpty()) << i; // neighbours keep their texts
            }
        }
        EXPECT_EQ(inMonth, c.days);
        EXPECT_EQ(page[c.firstColumn].date, QDate(c.year, c.month, 1));
        EXPECT_EQ(MonthModel::IndexOf(QDate(c.year, c.month, 1)), c.firstColumn);
        EXPECT_EQ(MonthModel::IndexOf(QDate(c.year, c.month, c.days)), c.firstColumn + c.days - 1);
    }
}

TEST(MonthModelTest, CellTextsFestivalThenTermThenLunarDay) {
    struct Case {
        QDate date;
        const char* label;
        DayCell::Kind kind;
    };
    const Case cases[] = {
        {QDate(2026, 2, 17), "春节", DayCell::Kind::Festival},
        {QDate(2026, 2, 16), "除夕", DayCell::Kind::Festival},  // the 29th closes the year
        {QDate(2026, 4, 5), "清明节", DayCell::Kind::Festival}, // festival before its term
        {QDate(2026, 12, 22), "冬至", DayCell::Kind::Term},
        {QDate(2026, 12, 9), "冬月", DayCell::Kind::MonthStart},
        {QDate(2026, 12, 12), "初四", DayCell::Kind::LunarDay},
        {QDate(2012, 5, 21), "闰四月", DayCell::Kind::MonthStart},
        {QDate(2012, 5, 25), "初五", DayCell::Kind::LunarDay},
        {QDate(2033, 12, 22), "闰冬月", DayCell::Kind::MonthStart},
        {QDate(2020, 10, 1), "中秋节", DayCell::Kind::Festival}, // the first of two
        {QDate(2026, 10, 1), "国庆节", DayCell::Kind::Festival},
    };
    for (const Case& c : cases) {
        const MonthModel::Page page = MonthModel::Cells(c.date.year(), c.date.month(), c.date);
        const DayCell& cell = page[MonthModel::IndexOf(c.date)];
        ASSERT_EQ(cell.date, c.date);
        EXPECT_EQ(S(cell.label), c.label) << S(c.date.toString(Qt::ISODate));
        EXPECT_EQ(cell.kind, c.kind) << S(c.date.toString(Qt::ISODate));
        EXPECT_TRUE(cell.today);
        EXPECT_TRUE(cell.inMonth);
    }
}

TEST(MonthModelTest, PagesAtTheEdgesOfTheRangeLeaveOutsideDaysEmpty) {
    const MonthModel::Page first = MonthModel::Cells(1700, 1, QDate(2026, 1, 1));
    const int firstIndex = MonthModel::IndexOf(QDate(1700, 1, 1));
    ASSERT_GT(firstIndex, 0);
    EXPECT_FALSE(first[firstIndex - 1].date.isValid());
    EXPECT_TRUE(first[firstIndex - 1].label.isEmpty());
    EXPECT_EQ(first[firstIndex].date, QDate(1700, 1, 1));

    const MonthModel::Page last = MonthModel::Cells(2300, 12, QDate(2026, 1, 1));
    const int lastIndex = MonthModel::IndexOf(QDate(2300, 12, 31));
    EXPECT_EQ(last[lastIndex].date, QDate(2300, 12, 31));
    EXPECT_FALSE(last[lastIndex + 1].date.isValid());
}

TEST(MonthModelTest, TextsAndDetails) {
    EXPECT_EQ(S(MonthModel::DateText1(QDate(2026, 12, 12))), "丙午(马)年");
    EXPECT_EQ(S(MonthModel::DateText2(QDate(2026, 12, 12))), "冬月初四");
    EXPECT_EQ(S(MonthModel::DateText2(QDate(2012, 5, 25))), "闰四月初五");
    for (const QDate& bad : {QDate(), QDate(1699, 12, 31), QDate(2301, 1, 1)}) {
        EXPECT_TRUE(MonthModel::DateText1(bad).isEmpty());
        EXPECT_TRUE(MonthModel::DateText2(bad).isEmpty());
        EXPECT_TRUE(MonthModel::Details(bad).isEmpty());
    }

    const QString solstice = MonthModel::Details(QDate(2026, 12, 22));
    EXPECT_EQ(S(solstice), "2026年12月22日 星期二\n"
                           "农历丙午(马)年冬月十四（大月30天）\n"
                           "丙午年 庚子月 庚午日\n"
                           "节气：冬至 04:50");
    const QString autumn = MonthModel::Details(QDate(2020, 10, 1));
    EXPECT_TRUE(autumn.endsWith(QStringLiteral("节日：中秋节、国庆节\n国庆节 休"))) << S(autumn);
    const QString unpublished = MonthModel::Details(QDate(2027, 1, 1));
    EXPECT_TRUE(unpublished.endsWith(QStringLiteral("\n2027年节假日安排尚未公布")))
        << S(unpublished);
    EXPECT_FALSE(MonthModel::Details(QDate(1999, 10, 1)).contains(QStringLiteral("公布")));
}

TEST(MonthModelTest, CellsCarryTheArrangement) {
    using K = holidays::DayKind;
    const struct {
        int year, month;
        QDate date;
        K kind;
        bool weekend;
    } cases[] = {
        {2026, 10, QDate(2026, 9, 27), K::DayOff, true}, // a neighbouring month's day
        {2026, 10, QDate(2026, 10, 1), K::DayOff, false},
        {2026, 10, QDate(2026, 10, 10), K::MakeUpWorkday, false}, // a Saturday worked
        {2026, 10, QDate(2026, 10, 11), K::Weekend, true},
        {2026, 10, QDate(2026, 10, 12), K::Workday, false},
        {2026, 2, QDate(2026, 2, 28), K::MakeUpWorkday, false},
        {2026, 12, QDate(2027, 1, 2), K::Unpublished, true}, // still a Saturday to look at
    };
    for (const auto& c : cases) {
        const MonthModel::Page page = MonthModel::Cells(c.year, c.month, QDate(2000, 1, 1));
        const auto cell = std::find_if(page.begin(), page.end(),
                                       [&](const DayCell& d) { return d.date == c.date; });
        ASSERT_NE(cell, page.end()) << S(c.date.toString(Qt::ISODate));
        EXPECT_EQ(cell->holiday.kind, c.kind) << S(c.date.toString(Qt::ISODate));
        EXPECT_EQ(cell->weekend, c.weekend) << S(c.date.toString(Qt::ISODate));
    }
}

TEST(MonthModelTest, DetailLineNamesFestivalTermAndArrangement) {
    const struct {
        QDate date;
        const char* line;
    } cases[] = {
        {QDate(2026, 10, 1), "2026-10-01  农历八月廿一  国庆节 休"},
        {QDate(2026, 10, 10), "2026-10-10  农历九月初一  国庆节 调休上班"},
        {QDate(2026, 10, 12), "2026-10-12  农历九月初三"},
        {QDate(2026, 12, 22), "2026-12-22  农历冬月十四  冬至"},
        {QDate(2026, 2, 17), "2026-02-17  农历正月初一  春节 休"},
        {QDate(2026, 4, 5), "2026-04-05  农历二月十八  清明  清明节 休"},
        {QDate(2020, 10, 1), "2020-10-01  农历八月十五  中秋节  国庆节 休"},
        {QDate(1999, 10, 1), "1999-10-01  农历八月廿二  国庆节"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(MonthModel::DetailLine(c.date)), c.line);
    EXPECT_TRUE(MonthModel::DetailLine(QDate()).isEmpty());
}

} // namespace
} // namespace vantor
