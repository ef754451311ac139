// The main window left running across midnight, on a clock the test moves: the first tick of the
// new day brings the today line, the weekday, the calendar's today mark and today's memo hint to
// the new day. They used to keep the day the window was loaded on.

#include "appdir.h"
#include "clock.h"
#include "cncalendar.h"
#include "mainfrm.h"
#include "messages.h"
#include "notefiles.h"
#include "notestore.h"
#include "shell.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace vantor;

namespace {

QDateTime At(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// Whether the calendar draws its today frame (orange) around `day`.
bool MarkedAsToday(CnCalendar* calendar, const QDate& day) {
    const QRect cell = calendar->cellRect(day);
    if (cell.isEmpty())
        return false;
    const QImage image = calendar->grab().toImage();
    const QColor todayFrame(255, 128, 0);
    for (int x = cell.left(); x <= cell.right(); ++x) {
        for (int y = cell.top(); y <= cell.top() + 4; ++y) {
            if (QColor(image.pixel(x, y)) == todayFrame)
                return true;
        }
    }
    return false;
}

class NewDayInMainWindow : public notefiles::NoteFileTest {
protected:
    void SetUp() override {
        NoteFileTest::SetUp();
        SetMessageSink([this](const MessageRecord& m) { messages_.push_back(m.text); });
    }
    void TearDown() override { SetMessageSink(nullptr); }

    mainfrm* open(Shell& shell) {
        mainfrm* window = shell.ShowMain();
        // The start-up pointed AppDir at the test program; the memo book is the test's.
        SetAppDirForTesting(dir_.path());
        window->TodayNote();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return window;
    }

    clocks::FakeClock clock_{At("2026-12-12T23:59:58")};
    clocks::ScopedClock useClock_{&clock_};
    std::vector<QString> messages_;
};

TEST_F(NewDayInMainWindow, TheFirstTickOfANewDayMovesEveryTodayText) {
    ASSERT_TRUE(memo::AppendNote(path_, "2026-12-13", "冬至采购", "", "是").ok());
    Shell shell;
    mainfrm* w = open(shell);
    ASSERT_EQ(w->Label4->text(), QStringLiteral("2026-12-12 (丙午(马)年冬月初四)"));
    ASSERT_EQ(w->Label1->text(), QStringLiteral("星期六"));
    ASSERT_EQ(w->lbltip->text(), QStringLiteral("今天没有什么安排！"));
    ASSERT_TRUE(MarkedAsToday(w->date1, QDate(2026, 12, 12)));

    // A tick within the day changes the clock only.
    clock_.Set(At("2026-12-12T23:59:59"));
    w->Timer1_Timer();
    EXPECT_EQ(w->Label6->text(), QStringLiteral("23:59:59"));
    EXPECT_EQ(w->Label4->text(), QStringLiteral("2026-12-12 (丙午(马)年冬月初四)"));

    clock_.Set(At("2026-12-13T00:00:00"));
    w->Timer1_Timer();
    EXPECT_EQ(w->Label6->text(), QStringLiteral("00:00:00"));
    EXPECT_EQ(w->Label4->text(), QStringLiteral("2026-12-13 (丙午(马)年冬月初五)"));
    EXPECT_EQ(w->Label1->text(), QStringLiteral("星期日"));
    EXPECT_EQ(w->lbltip->text(), QStringLiteral("今天你有安排，请注意查看！"));
    EXPECT_EQ(w->date1->value(), QDate(2026, 12, 13)); // it was left on today
    EXPECT_TRUE(MarkedAsToday(w->date1, QDate(2026, 12, 13)));
    EXPECT_FALSE(MarkedAsToday(w->date1, QDate(2026, 12, 12)));
    // The longer line still fits beside the weekday.
    EXPECT_GE(w->Label4->width(), w->Label4->fontMetrics().horizontalAdvance(w->Label4->text()));
    EXPECT_GE(w->Label1->x(), w->Label4->geometry().right());
    EXPECT_TRUE(messages_.empty());
}

// A clock set to another day, or a machine that slept through midnight, is met the same way at
// the next tick; a day the user picked in the calendar stays picked.
TEST_F(NewDayInMainWindow, AClockSetOrAWakeUpIsFollowedAndAPickedDayStays) {
    Shell shell;
    mainfrm* w = open(shell);
    w->date1->setValue(QDate(2026, 12, 25));

    clock_.Set(At("2027-01-03T07:15:00"));
    w->Timer1_Timer();
    EXPECT_EQ(w->Label4->text(), QStringLiteral("2027-01-03 (丙午(马)年冬月廿六)"));
    EXPECT_EQ(w->Label1->text(), QStringLiteral("星期日"));
    EXPECT_EQ(w->date1->value(), QDate(2026, 12, 25));

    clock_.Set(At("2026-12-01T07:15:00"));
    w->Timer1_Timer();
    EXPECT_EQ(w->Label4->text(), QStringLiteral("2026-12-01 (丙午(马)年十月廿三)"));
    EXPECT_EQ(w->Label1->text(), QStringLiteral("星期二"));
    EXPECT_TRUE(MarkedAsToday(w->date1, QDate(2026, 12, 1)));

    // The longest line there is (a leap month) still leaves the weekday and the clock whole,
    // short of the shutdown button.
    clock_.Set(At("2025-08-22T07:15:00"));
    w->Timer1_Timer();
    EXPECT_EQ(w->Label4->text(), QStringLiteral("2025-08-22 (乙巳(蛇)年闰六月廿九)"));
    for (QLabel* label : {w->Label4, w->Label1})
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
    EXPECT_GE(w->Label1->x(), w->Label4->geometry().right());
    EXPECT_GE(w->Label6->x(), w->Label1->geometry().right());
    EXPECT_LT(w->Label6->geometry().right(), w->cmdshutdown->x());
    // The next day's shorter line is back at the window's size.
    clock_.Set(At("2025-08-23T07:15:00"));
    w->Timer1_Timer();
    EXPECT_EQ(w->Label4->font().pointSizeF(), 9.0);
}

// Closed to the strip over midnight, a window brought back loads on the new day.
TEST_F(NewDayInMainWindow, AWindowBroughtBackFromTheStripOpensOnTheNewDay) {
    Shell shell;
    QPointer<mainfrm> w = open(shell);
    w->close();
    QTRY_VERIFY(w.isNull());
    ASSERT_NE(shell.Float(), nullptr);

    clock_.Set(At("2026-12-13T00:00:01"));
    shell.Float()->Timer1_Timer();
    EXPECT_EQ(shell.Float()->Label1->text(), QStringLiteral("2026-12-13 (丙午(马)年冬月初五)"));
    shell.Float()->Form_DblClick();
    QTRY_VERIFY(shell.Float() == nullptr);
    ASSERT_NE(shell.Main(), nullptr);
    EXPECT_EQ(shell.Main()->Label4->text(), QStringLiteral("2026-12-13 (丙午(马)年冬月初五)"));
    EXPECT_EQ(shell.Main()->Label1->text(), QStringLiteral("星期日"));
}

} // namespace
