#include "cncalendar.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

namespace vantor {
namespace {

std::string S(const QString& s) {
    return s.toStdString();
}

struct Shown {
    int year, month;
};

Shown ShownOf(const CnCalendar& c) {
    return {c.shownYear(), c.shownMonth()};
}

bool operator==(const Shown& a, const Shown& b) {
    return a.year == b.year && a.month == b.month;
}

std::ostream& operator<<(std::ostream& os, const Shown& s) {
    return os << s.year << "-" << s.month;
}

class CnCalendarTest : public ::testing::Test {
protected:
    CnCalendarTest() {
        calendar.resize(521, 235);
        calendar.show();
    }
    QWidget* Grid() { return calendar.findChild<QWidget*>(QStringLiteral("grid")); }
    QToolButton* Button(const char* name) {
        return calendar.findChild<QToolButton*>(QLatin1String(name));
    }
    void ClickDay(const QDate& date) {
        const QRect r = calendar.cellRect(date);
        ASSERT_FALSE(r.isEmpty()) << S(date.toString(Qt::ISODate));
        QTest::mouseClick(Grid(), Qt::LeftButton, {}, r.center() - Grid()->pos());
    }

    CnCalendar calendar;
};

TEST_F(CnCalendarTest, NeverWrittenValueIsTodayAndWritingShowsTheMonth) {
    EXPECT_EQ(calendar.value(), QDate::currentDate());
    EXPECT_EQ(ShownOf(calendar),
              (Shown{QDate::currentDate().year(), QDate::currentDate().month()}));

    calendar.setValue(QDate(2012, 5, 25));
    EXPECT_EQ(calendar.value(), QDate(2012, 5, 25));
    EXPECT_EQ(ShownOf(calendar), (Shown{2012, 5}));
    EXPECT_EQ(calendar.findChild<QSpinBox*>(QStringLiteral("yearBox"))->value(), 2012);
    EXPECT_EQ(calendar.findChild<QComboBox*>(QStringLiteral("monthBox"))->currentIndex(), 4);
    EXPECT_EQ(S(calendar.findChild<QLabel*>(QStringLiteral("lunarYear"))->text()), "壬辰(龙)年");

    // Dates the calendar cannot show are ignored.
    for (const QDate& bad : {QDate(), QDate(1699, 12, 31), QDate(2301, 1, 1)}) {
        calendar.setValue(bad);
        EXPECT_EQ(calendar.value(), QDate(2012, 5, 25));
    }
    EXPECT_EQ(S(calendar.TodayLine(QDate(2012, 5, 25))), "2012-05-25 (壬辰(龙)年闰四月初五)");
    EXPECT_EQ(S(calendar.TodayLine(QDate(2026, 12, 12))), "2026-12-12 (丙午(马)年冬月初四)");
}

TEST_F(CnCalendarTest, ClickOnADaySetsValueAndRaisesTheEventOnce) {
    QSignalSpy chosen(&calendar, &CnCalendar::DayChosen);
    calendar.setValue(QDate(2026, 12, 12));
    EXPECT_EQ(chosen.count(), 0); // writing value is not choosing

    ClickDay(QDate(2026, 12, 22));
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(calendar.value(), QDate(2026, 12, 22));

    // A dimmed day of the next month is chosen too, and its month shown.
    ClickDay(QDate(2027, 1, 2));
    EXPECT_EQ(chosen.count(), 2);
    EXPECT_EQ(calendar.value(), QDate(2027, 1, 2));
    EXPECT_EQ(ShownOf(calendar), (Shown{2027, 1}));

    // Other buttons and a click outside the cells raise nothing.
    QTest::mouseClick(Grid(), Qt::LeftButton, {}, QPoint(5, 5)); // the weekday header
    QTest::mouseClick(Button("nextMonth"), Qt::LeftButton);
    EXPECT_EQ(chosen.count(), 2);
}

TEST_F(CnCalendarTest, NavigationAcrossMonthsAndYearsKeepsTheDay) {
    calendar.setValue(QDate(2026, 12, 31));
    struct Step {
        const char* button;
        Shown shown;
        QDate value;
    };
    const Step steps[] = {
        {"nextMonth", {2027, 1}, QDate(2027, 1, 31)},
        {"nextMonth", {2027, 2}, QDate(2027, 2, 28)},
        {"prevYear", {2026, 2}, QDate(2026, 2, 28)},
        {"prevMonth", {2026, 1}, QDate(2026, 1, 28)},
        {"prevMonth", {2025, 12}, QDate(2025, 12, 28)},
        {"nextYear", {2026, 12}, QDate(2026, 12, 28)},
    };
    for (const Step& s : steps) {
        QTest::mouseClick(Button(s.button), Qt::LeftButton);
        EXPECT_EQ(ShownOf(calendar), s.shown) << s.button;
        EXPECT_EQ(calendar.value(), s.value) << s.button;
    }

    // Jumping by the year and month boxes.
    auto* yearBox = calendar.findChild<QSpinBox*>(QStringLiteral("yearBox"));
    yearBox->setValue(2033);
    EXPECT_EQ(ShownOf(calendar), (Shown{2033, 12}));
    auto* monthBox = calendar.findChild<QComboBox*>(QStringLiteral("monthBox"));
    monthBox->setCurrentIndex(1);
    emit monthBox->activated(1);
    EXPECT_EQ(calendar.value(), QDate(2033, 2, 28));

    QTest::mouseClick(Button("today"), Qt::LeftButton);
    EXPECT_EQ(calendar.value(), QDate::currentDate());
}

TEST_F(CnCalendarTest, KeyboardMovesTheSelection) {
    calendar.setValue(QDate(2026, 3, 31));
    struct Step {
        Qt::Key key;
        QDate value;
    };
    const Step steps[] = {
        {Qt::Key_Right, QDate(2026, 4, 1)},   {Qt::Key_Left, QDate(2026, 3, 31)},
        {Qt::Key_PageUp, QDate(2026, 2, 28)}, {Qt::Key_Down, QDate(2026, 3, 7)},
        {Qt::Key_Up, QDate(2026, 2, 28)},     {Qt::Key_PageDown, QDate(2026, 3, 28)},
    };
    QSignalSpy chosen(&calendar, &CnCalendar::DayChosen);
    for (const Step& s : steps) {
        QTest::keyClick(Grid(), s.key);
        EXPECT_EQ(calendar.value(), s.value) << s.key;
        EXPECT_EQ(ShownOf(calendar), (Shown{s.value.year(), s.value.month()})) << s.key;
    }
    EXPECT_EQ(chosen.count(), 0);
    QTest::keyClick(Grid(), Qt::Key_Return);
    EXPECT_EQ(chosen.count(), 1);
}

TEST_F(CnCalendarTest, TheRangeEndsStopNavigation) {
    calendar.setValue(QDate(1700, 1, 15));
    EXPECT_FALSE(Button("prevMonth")->isEnabled());
    EXPECT_FALSE(Button("prevYear")->isEnabled());
    QTest::keyClick(Grid(), Qt::Key_PageUp);
    EXPECT_EQ(calendar.value(), QDate(1700, 1, 15));
    calendar.setValue(QDate(1700, 1, 1));
    QTest::keyClick(Grid(), Qt::Key_Left);
    EXPECT_EQ(calendar.value(), QDate(1700, 1, 1));

    calendar.setValue(QDate(2300, 12, 31));
    EXPECT_FALSE(Button("nextMonth")->isEnabled());
    QTest::keyClick(Grid(), Qt::Key_Down);
    EXPECT_EQ(calendar.value(), QDate(2300, 12, 31));
    EXPECT_TRUE(Button("prevYear")->isEnabled());
}

TEST_F(CnCalendarTest, ColourPropertiesPaintTheirAreas) {
    calendar.setTitlebackcolor(QColor(10, 20, 30));
    calendar.setDatebackcolor(QColor(40, 50, 60));
    calendar.setSelectcolor(QColor(70, 80, 90));
    calendar.setBottombackcolor(QColor(100, 110, 120));
    EXPECT_EQ(calendar.property("selectcolor").value<QColor>(), QColor(70, 80, 90));
    calendar.setValue(QDate(2026, 12, 12));
    const QImage image = calendar.grab().toImage();

    const QRect selected = calendar.cellRect(QDate(2026, 12, 12));
    const QRect other = calendar.cellRect(QDate(2026, 12, 17));
    EXPECT_EQ(QColor(image.pixel(selected.left() + 3, selected.top() + 3)), QColor(70, 80, 90));
    EXPECT_EQ(QColor(image.pixel(other.left() + 3, other.top() + 3)), QColor(40, 50, 60));
    EXPECT_EQ(QColor(image.pixel(calendar.width() - 3, 2)), QColor(10, 20, 30));
    EXPECT_EQ(QColor(image.pixel(3, calendar.height() - 3)), QColor(100, 110, 120));
}

TEST_F(CnCalendarTest, ToolTipOfACellGivesTheDaysDetails) {
    calendar.setValue(QDate(2026, 12, 22));
    const QRect r = calendar.cellRect(QDate(2026, 12, 22)).translated(-Grid()->pos());
    QHelpEvent help(QEvent::ToolTip, r.center(), Grid()->mapToGlobal(r.center()));
    QCoreApplication::sendEvent(Grid(), &help);
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("节气：冬至 04:50")))
        << S(QToolTip::text());
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("丙午年 庚子月 庚午日")));
}

} // namespace
} // namespace vantor
