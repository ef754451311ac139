#include "cncalendar.h"
#include "daymarks.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>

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

// Stands in for the user's entries: fixed titles per day, and a record of every question.
class FakeMarks : public DayMarkProvider {
public:
    QHash<QDate, QStringList> marks(const QDate& first, const QDate& last) const override {
        asked.push_back({first, last});
        QHash<QDate, QStringList> out;
        for (auto it = titles.begin(); it != titles.end(); ++it) {
            if (it.key() >= first && it.key() <= last)
                out.insert(it.key(), it.value());
        }
        return out;
    }
    QHash<QDate, QStringList> titles;
    mutable std::vector<std::pair<QDate, QDate>> asked;
};

QString ToolTipOf(CnCalendar& calendar, const QDate& date) {
    QWidget* grid = calendar.findChild<QWidget*>(QStringLiteral("grid"));
    const QRect r = calendar.cellRect(date).translated(-grid->pos());
    QHelpEvent help(QEvent::ToolTip, r.center(), grid->mapToGlobal(r.center()));
    QCoreApplication::sendEvent(grid, &help);
    return QToolTip::text();
}

// Counts the pixels of the mark colour in the top-left corner of a day's cell.
int DotPixels(CnCalendar& calendar, const QDate& date) {
    const QImage image = calendar.grab().toImage();
    const QRect cell = calendar.cellRect(date);
    int n = 0;
    for (int y = cell.top(); y < cell.top() + cell.height() / 3; ++y) {
        for (int x = cell.left(); x < cell.left() + cell.width() / 4; ++x) {
            const QColor c(image.pixel(x, y));
            n += c.blue() > 150 && c.red() < 80 && c.green() > 60 && c.green() < 140;
        }
    }
    return n;
}

TEST_F(CnCalendarTest, DayMarksAreAskedOncePerPageAndDrawnAsDots) {
    FakeMarks provider;
    provider.titles = {
        {QDate(2026, 12, 3), {QStringLiteral("交房租")}},
        {QDate(2026, 12, 24),
         {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四")}},
        {QDate(2027, 1, 2), {QStringLiteral("下月的事")}},
    };
    calendar.setValue(QDate(2026, 12, 12));
    EXPECT_EQ(DotPixels(calendar, QDate(2026, 12, 3)), 0); // no provider, no marks

    calendar.setDayMarkProvider(&provider);
    ASSERT_EQ(provider.asked.size(), 1u);
    // The whole page: from Sunday 29 November to Saturday 9 January.
    EXPECT_EQ(provider.asked[0], std::make_pair(QDate(2026, 11, 29), QDate(2027, 1, 9)));
    EXPECT_GT(DotPixels(calendar, QDate(2026, 12, 3)), 4);
    EXPECT_GT(DotPixels(calendar, QDate(2026, 12, 24)), 4);
    EXPECT_EQ(DotPixels(calendar, QDate(2026, 12, 4)), 0);

    // Painting and moving within the month ask nothing more.
    calendar.setValue(QDate(2026, 12, 20));
    QTest::keyClick(Grid(), Qt::Key_Right);
    calendar.grab();
    EXPECT_EQ(provider.asked.size(), 1u);

    // Another month asks for its own page.
    QTest::keyClick(Grid(), Qt::Key_PageDown);
    ASSERT_EQ(provider.asked.size(), 2u);
    EXPECT_EQ(provider.asked[1], std::make_pair(QDate(2026, 12, 27), QDate(2027, 2, 6)));

    // After the entries change, a refresh shows the new state.
    calendar.setValue(QDate(2026, 12, 12));
    provider.titles.remove(QDate(2026, 12, 3));
    EXPECT_GT(DotPixels(calendar, QDate(2026, 12, 3)), 4); // still the page's answer
    calendar.refreshDayMarks();
    EXPECT_EQ(DotPixels(calendar, QDate(2026, 12, 3)), 0);

    calendar.setDayMarkProvider(nullptr);
    EXPECT_EQ(DotPixels(calendar, QDate(2026, 12, 24)), 0);
    EXPECT_TRUE(calendar.dayMarks(QDate(2026, 12, 24)).isEmpty());
}

TEST_F(CnCalendarTest, ToolTipListsUpToThreeTitlesOfTheDay) {
    FakeMarks provider;
    provider.titles = {
        {QDate(2026, 12, 3), {QStringLiteral("交房租")}},
        {QDate(2026, 12, 24),
         {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四")}},
    };
    calendar.setDayMarkProvider(&provider);
    calendar.setValue(QDate(2026, 12, 12));

    const QString one = ToolTipOf(calendar, QDate(2026, 12, 3));
    EXPECT_TRUE(one.endsWith(QStringLiteral("\n备忘：\n· 交房租"))) << S(one);
    const QString four = ToolTipOf(calendar, QDate(2026, 12, 24));
    EXPECT_TRUE(four.endsWith(QStringLiteral("\n备忘：\n· 一\n· 二\n· 三\n……共4项"))) << S(four);
    EXPECT_FALSE(ToolTipOf(calendar, QDate(2026, 12, 4)).contains(QStringLiteral("备忘")));
}

TEST_F(CnCalendarTest, TheWheelOverTheGridTurnsTheMonth) {
    calendar.setValue(QDate(2026, 12, 12));
    const QPoint at = calendar.cellRect(QDate(2026, 12, 12)).center() - Grid()->pos();
    auto wheel = [&](int dy) {
        QWheelEvent event(at, Grid()->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(Grid(), &event);
    };
    const struct {
        int dy;
        Shown shown;
    } steps[] = {
        {-120, {2027, 1}},                                       // towards the user: forward
        {120, {2026, 12}}, {120, {2026, 11}}, {-60, {2026, 11}}, // half a notch: not yet
        {-60, {2026, 12}}, {-240, {2027, 2}},
    };
    for (const auto& s : steps) {
        wheel(s.dy);
        EXPECT_EQ(ShownOf(calendar), s.shown) << s.dy;
    }
    EXPECT_EQ(calendar.value(), QDate(2027, 2, 12));
}

enum class Ink { Red, Grey };

// Counts the pixels of an ink within a part of a day's cell (fractions of its width and height).
int PixelsOf(const QImage& image, const QRect& cell, QRectF part, Ink ink) {
    int n = 0;
    const int x0 = cell.left() + int(part.left() * cell.width());
    const int x1 = cell.left() + int(part.right() * cell.width());
    const int y0 = cell.top() + int(part.top() * cell.height());
    const int y1 = cell.top() + int(part.bottom() * cell.height());
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const QColor c(image.pixel(x, y));
            if (ink == Ink::Red)
                n += c.red() > 150 && c.green() < 130 && c.blue() < 130;
            else
                n += c.red() < 170 && std::abs(c.red() - c.green()) < 12 &&
                     std::abs(c.green() - c.blue()) < 12;
        }
    }
    return n;
}

TEST_F(CnCalendarTest, HolidayMarksAndWeekendsOfOctober2026) {
    calendar.setValue(QDate(2026, 10, 20));
    const QImage image = calendar.grab().toImage();
    const QRectF corner(0.65, 0.0, 0.35, 0.5); // where 休 and 班 stand
    const QRectF number(0.25, 0.1, 0.3, 0.45); // the day's number, left of the mark
    const struct {
        QDate date;
        bool off, worked, redNumber;
    } cases[] = {
        {QDate(2026, 10, 1), true, false, true},   // 国庆节, a Thursday off
        {QDate(2026, 10, 10), false, true, false}, // a Saturday worked: not drawn as weekend
        {QDate(2026, 10, 11), false, false, true}, // an ordinary Sunday
        {QDate(2026, 10, 13), false, false, false},
    };
    for (const auto& c : cases) {
        const QRect cell = calendar.cellRect(c.date);
        const std::string what = S(c.date.toString(Qt::ISODate));
        EXPECT_EQ(PixelsOf(image, cell, corner, Ink::Red) > 5, c.off) << what;
        EXPECT_EQ(PixelsOf(image, cell, corner, Ink::Grey) > 5, c.worked) << what;
        EXPECT_EQ(PixelsOf(image, cell, number, Ink::Red) > 5, c.redNumber) << what;
    }

    EXPECT_EQ(S(ToolTipOf(calendar, QDate(2026, 10, 10)).section(QLatin1Char('\n'), -1)),
              "国庆节 调休上班");
    EXPECT_EQ(S(ToolTipOf(calendar, QDate(2026, 10, 1)).section(QLatin1Char('\n'), -1)),
              "国庆节 休");
    QTest::keyClick(Grid(), Qt::Key_Down); // to the 27th
    calendar.setValue(QDate(2026, 10, 10));
    EXPECT_EQ(S(calendar.findChild<QLabel*>(QStringLiteral("bottomText"))->text()),
              "2026-10-10  农历九月初一  国庆节 调休上班");
}

TEST_F(CnCalendarTest, AYearWithoutDataShowsNoMarksAndSaysSo) {
    calendar.setValue(QDate(2026, 12, 12));
    const QImage image = calendar.grab().toImage();
    // December 2026 is known and has no arrangement; 2 January 2027 is shown, unknown.
    for (const QDate& date : {QDate(2026, 12, 31), QDate(2027, 1, 1), QDate(2027, 1, 2)}) {
        const QRect cell = calendar.cellRect(date);
        EXPECT_EQ(PixelsOf(image, cell, QRectF(0.65, 0.0, 0.35, 0.5), Ink::Red), 0)
            << S(date.toString(Qt::ISODate));
    }
    EXPECT_EQ(S(ToolTipOf(calendar, QDate(2027, 1, 1)).section(QLatin1Char('\n'), -1)),
              "2027年节假日安排尚未公布");
    EXPECT_FALSE(ToolTipOf(calendar, QDate(2026, 12, 31)).contains(QStringLiteral("公布")));
}

TEST_F(CnCalendarTest, NewHolidayDataRedrawsTheShownPage) {
    calendar.setValue(QDate(2027, 1, 15));
    auto lastLine = [&](const QDate& d) {
        return S(ToolTipOf(calendar, d).section(QLatin1Char('\n'), -1));
    };
    EXPECT_EQ(lastLine(QDate(2027, 1, 1)), "2027年节假日安排尚未公布");
    holidays::HolidayTable table = holidays::HolidayTable::Embedded();
    table.merge({{2027, {holidays::HolidayDay{QDate(2027, 1, 1), true, QStringLiteral("元旦")}}}});
    holidays::SetHolidaysForTesting(table);
    EXPECT_EQ(lastLine(QDate(2027, 1, 1)), "元旦 休");
    holidays::SetHolidaysForTesting(holidays::HolidayTable::Embedded());
    EXPECT_EQ(lastLine(QDate(2027, 1, 1)), "2027年节假日安排尚未公布");
}

} // namespace
} // namespace vantor
