#include "floatfrm.h"

#include "clocktext.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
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

// A strip whose host records what the strip asks of it.
struct StripFixture : testing::Test {
    std::optional<int> todayCount = 0;
    QList<bool> restores; // one entry per restore, true when the memo tab was asked for
    QPointer<floatfrm> strip;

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
    EXPECT_EQ(strip->size(), QSize(451, 23));
    EXPECT_TRUE(strip->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(strip->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(strip->Label1->text().startsWith(vantor::DateText(QDate::currentDate()) + " ("));
    EXPECT_TRUE(strip->Label1->text().endsWith(")"));
    EXPECT_EQ(strip->Label2->text(), vantor::WeekdayText(QDate::currentDate()));
    EXPECT_EQ(strip->Label4->text().size(), 8); // HH:mm:ss
    EXPECT_EQ(strip->Label1->geometry().x(), 0);
    EXPECT_EQ(strip->Label3->geometry().x(), 232);
    EXPECT_EQ(strip->Label4->geometry().x(), 368);

    const QImage image = strip->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(440, 0)), QColor(90, 255, 0));
    EXPECT_EQ(QColor(image.pixel(440, 22)), QColor(90, 195, 0));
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
