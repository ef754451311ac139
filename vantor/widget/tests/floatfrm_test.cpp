#include "floatfrm.h"

#include "clock.h"
#include "clocktext.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>

using vantor::floatfrm;

namespace {

struct BandCase {
    int band;
    QColor colour;
};

class GradientBands : public testing::TestWithParam<BandCase> {};

TEST_P(GradientBands, FollowTheGreenRamp) {
    EXPECT_EQ(vantor::GradientBandColor(GetParam().band), GetParam().colour);
}

INSTANTIATE_TEST_SUITE_P(Bands, GradientBands,
                         testing::Values(BandCase{0, QColor(90, 255, 0)},
                                         BandCase{195, QColor(90, 255, 0)},
                                         BandCase{196, QColor(90, 254, 0)},
                                         BandCase{255, QColor(90, 195, 0)}));

TEST(StripPosition, CentredAtTheTopOfA1920WideScreen) {
    const QPoint p = vantor::StripPosition(QRect(0, 0, 1920, 1080), QSize(451, 23));
    EXPECT_EQ(p, QPoint(734, 0));
}

QDateTime At(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// A strip whose host records what the strip asks of it, on a clock the test sets.
struct StripFixture : testing::Test {
    std::optional<int> todayCount = 0;
    QList<bool> restores; // one entry per restore, true when the memo tab was asked for
    QPointer<floatfrm> strip;
    clocks::FakeClock clock{At("2026-12-12T09:30:15")};
    clocks::ScopedClock useClock{&clock};

    void open() {
        floatfrm::Host host;
        host.restoreMain = [this](bool memoTab) { restores.append(memoTab); };
        host.countTodayNotes = [this] { return todayCount; };
        strip = new floatfrm(std::move(host));
        strip->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(strip));
    }
    void TearDown() override { delete strip; }

    void send(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButton button,
              Qt::MouseButtons buttons) {
        const QPointF global = target->mapToGlobal(QPointF(local));
        QMouseEvent event(type, QPointF(local), global, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
};

TEST_F(StripFixture, ShowsItsTextsAndPaintsTheGradient) {
    open();
    EXPECT_EQ(strip->height(), 23);
    EXPECT_TRUE(strip->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(strip->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(strip->Label1->text(), QStringLiteral("2026-12-12 (丙午(马)年冬月初四)"));
    EXPECT_EQ(strip->Label2->text(), QStringLiteral("星期六"));
    EXPECT_EQ(strip->Label4->text(), QStringLiteral("09:30:15"));
    EXPECT_EQ(strip->Label1->geometry().x(), 0);

    const QImage image = strip->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(440, 0)), QColor(90, 255, 0));
    EXPECT_EQ(QColor(image.pixel(440, 22)), QColor(90, 195, 0));
}

// The strip used to keep its designed boxes, so that the weekday was drawn over the end of a
// long date line. Each label now holds its whole text, in its order, and the strip grows, kept
// centred, only as far as its texts need.
struct WidthCase {
    const char* now;
    std::optional<int> count;
    const char* date;
    const char* weekday;
    const char* hint;
};

class StripWidth : public StripFixture, public testing::WithParamInterface<WidthCase> {};

TEST_P(StripWidth, LabelsHoldTheirTextsAndTheStripStaysCentred) {
    const WidthCase& c = GetParam();
    clock.Set(At(c.now));
    todayCount = c.count;
    open();
    EXPECT_EQ(strip->Label1->text(), QString::fromUtf8(c.date));
    EXPECT_EQ(strip->Label2->text(), QString::fromUtf8(c.weekday));
    EXPECT_EQ(strip->Label3->text(), QString::fromUtf8(c.hint));

    int right = 0;
    for (QLabel* label : {strip->Label1, strip->Label2, strip->Label3, strip->Label4}) {
        SCOPED_TRACE(label->objectName().toStdString());
        const int text = QFontMetrics(label->font()).horizontalAdvance(label->text());
        EXPECT_GE(label->width(), text + 2) << "cut text";
        EXPECT_GE(label->x(), right) << "drawn over the label before it";
        EXPECT_EQ(label->y(), 0);
        right = label->x() + label->width();
    }
    // The weekday and the clock fit their designed boxes and keep them.
    EXPECT_EQ(strip->Label2->width(), 55);
    EXPECT_EQ(strip->Label4->width(), 81);
    // No room to spare beyond the designed width, and centred on the screen.
    EXPECT_EQ(strip->width(), std::max(451, right));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_LE(std::abs(strip->geometry().center().x() - screen.center().x()), 1);
    EXPECT_EQ(strip->y(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    LongestTexts, StripWidth,
    testing::Values(
        // A leap month with a two-character day: the longest lunar text there is.
        WidthCase{"2025-08-22T12:00:00", 1, "2025-08-22 (乙巳(蛇)年闰六月廿九)", "星期五",
                  "注意:今天你有安排！"},
        WidthCase{"2023-04-19T12:00:00", std::nullopt, "2023-04-19 (癸卯(兔)年闰二月廿九)",
                  "星期三", "备忘录暂时无法读取"},
        WidthCase{"2026-12-13T12:00:00", 0, "2026-12-13 (丙午(马)年冬月初五)", "星期日",
                  "今天没有什么安排！"}));

// Left running past midnight, the strip moves to the new day at its first tick there: the date
// line, the weekday and the memo hint, which is counted again; the strip refits and stays
// centred.
TEST_F(StripFixture, MovesToTheNewDayAtTheFirstTickAfterMidnight) {
    clock.Set(At("2025-08-22T23:59:59"));
    todayCount = 0;
    open();
    ASSERT_EQ(strip->Label1->text(), QStringLiteral("2025-08-22 (乙巳(蛇)年闰六月廿九)"));
    const int centre = strip->geometry().center().x();

    todayCount = 2; // the memos of the new day
    clock.Set(At("2025-08-23T00:00:00"));
    strip->Timer1_Timer();
    EXPECT_EQ(strip->Label4->text(), QStringLiteral("00:00:00"));
    EXPECT_EQ(strip->Label1->text(), QStringLiteral("2025-08-23 (乙巳(蛇)年七月初一)"));
    EXPECT_EQ(strip->Label2->text(), QStringLiteral("星期六"));
    EXPECT_EQ(strip->Label3->text(), QStringLiteral("注意:今天你有安排！"));
    EXPECT_TRUE(strip->Label3->font().bold());
    EXPECT_EQ(strip->ShownDay(), QDate(2025, 8, 23));
    EXPECT_LE(std::abs(strip->geometry().center().x() - centre), 1);
    for (QLabel* label : {strip->Label1, strip->Label3})
        EXPECT_GE(label->width(), QFontMetrics(label->font()).horizontalAdvance(label->text()));

    // A clock set back a day (or a machine that slept) is followed just the same; ticks within
    // one day leave the texts alone.
    todayCount = 0;
    clock.Set(At("2025-08-22T08:00:00"));
    strip->Timer1_Timer();
    EXPECT_EQ(strip->Label1->text(), QStringLiteral("2025-08-22 (乙巳(蛇)年闰六月廿九)"));
    EXPECT_EQ(strip->Label2->text(), QStringLiteral("星期五"));
    EXPECT_EQ(strip->Label3->text(), QStringLiteral("今天没有什么安排！"));
    todayCount = 5;
    clock.Set(At("2025-08-22T08:00:01"));
    strip->Timer1_Timer();
    EXPECT_EQ(strip->Label3->text(), QStringLiteral("今天没有什么安排！"));
}

struct HintCase {
    std::optional<int> count;
    const char* text;
    bool bold;
};

class TodayHint : public StripFixture, public testing::WithParamInterface<HintCase> {};

TEST_P(TodayHint, FollowsTodaysMemoCount) {
    todayCount = GetParam().count;
    open();
    EXPECT_EQ(strip->Label3->text(), QString::fromUtf8(GetParam().text));
    EXPECT_EQ(strip->Label3->font().bold(), GetParam().bold);
    EXPECT_FALSE(strip->Label1->text().isEmpty()); // the other texts come up regardless
}

INSTANTIATE_TEST_SUITE_P(Counts, TodayHint,
                         testing::Values(HintCase{0, "今天没有什么安排！", false},
                                         HintCase{1, "注意:今天你有安排！", true},
                                         HintCase{3, "注意:今天你有安排！", true},
                                         HintCase{std::nullopt, "备忘录暂时无法读取", false}));

TEST_F(StripFixture, DragsBySurfaceAndByLabel) {
    open();
    for (QWidget* handle :
         {static_cast<QWidget*>(strip.data()), static_cast<QWidget*>(strip->Label2)}) {
        const QPoint start = strip->pos();
        send(handle, QEvent::MouseButtonPress, QPoint(10, 5), Qt::LeftButton, Qt::LeftButton);
        send(handle, QEvent::MouseMove, QPoint(40, 25), Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(strip->pos(), start + QPoint(30, 20));
        // Moving without the left button held never moves the strip.
        send(handle, QEvent::MouseMove, QPoint(90, 90), Qt::NoButton, Qt::RightButton);
        EXPECT_EQ(strip->pos(), start + QPoint(30, 20));
        send(handle, QEvent::MouseButtonRelease, QPoint(40, 25), Qt::LeftButton, Qt::NoButton);
        EXPECT_FALSE(strip->Dragging());
        send(handle, QEvent::MouseMove, QPoint(60, 25), Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(strip->pos(), start + QPoint(30, 20));
    }
    EXPECT_TRUE(restores.isEmpty());
}

struct RestoreCase {
    const char* target; // objectName of the label, or "" for the surface
    QEvent::Type type;
    Qt::MouseButton button;
    bool memoTab;
};

class RestoreGesture : public StripFixture, public testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreGesture, BringsTheMainWindowBackAndCloses) {
    open();
    const RestoreCase& c = GetParam();
    QWidget* target = *c.target ? strip->findChild<QLabel*>(QString::fromLatin1(c.target))
                                : static_cast<QWidget*>(strip.data());
    ASSERT_NE(target, nullptr);
    send(target, c.type, QPoint(5, 5), c.button, c.button);
    ASSERT_EQ(restores.size(), 1);
    EXPECT_EQ(restores.first(), c.memoTab);
    QTRY_VERIFY(strip.isNull()); // closed and deleted
}

INSTANTIATE_TEST_SUITE_P(
    Gestures, RestoreGesture,
    testing::Values(RestoreCase{"", QEvent::MouseButtonDblClick, Qt::LeftButton, false},
                    RestoreCase{"Label1", QEvent::MouseButtonDblClick, Qt::LeftButton, false},
                    RestoreCase{"Label2", QEvent::MouseButtonDblClick, Qt::LeftButton, false},
                    RestoreCase{"Label4", QEvent::MouseButtonDblClick, Qt::LeftButton, false},
                    RestoreCase{"Label3", QEvent::MouseButtonDblClick, Qt::LeftButton, true},
                    RestoreCase{"", QEvent::MouseButtonPress, Qt::RightButton, false},
                    RestoreCase{"Label3", QEvent::MouseButtonPress, Qt::RightButton, false}));

TEST_F(StripFixture, MiddleButtonDoesNothing) {
    open();
    send(strip, QEvent::MouseButtonPress, QPoint(5, 5), Qt::MiddleButton, Qt::MiddleButton);
    EXPECT_TRUE(restores.isEmpty());
    EXPECT_FALSE(strip->Dragging());
}

TEST_F(StripFixture, RefusesToBeMinimised) {
    open();
    strip->showMinimized();
    EXPECT_FALSE(strip->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(strip->isVisible());
}

TEST_F(StripFixture, ClockTicksEverySecond) {
    open();
    EXPECT_EQ(strip->Timer1->interval(), 1000);
    EXPECT_TRUE(strip->Timer1->isActive());
    strip->Label4->clear();
    QTRY_VERIFY_WITH_TIMEOUT(!strip->Label4->text().isEmpty(), 2000);
}

} // namespace
