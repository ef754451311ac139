#include "cncalendar.h"
#include "datefrm.h"
#include "forms.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace vantor {
namespace {

// The memo editor stands in as a recorder of the dates it was opened with.
class DateFormTest : public ::testing::Test {
protected:
    DateFormTest() {
        calendar::BindForms();
        forms::ShowAddNoteForm = [this](std::optional<QDate> date) { opened.push_back(date); };
    }
    ~DateFormTest() override {
        if (datefrm::Instance())
            datefrm::Instance()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        forms::ShowAddNoteForm = nullptr;
        forms::ShowDateForm = nullptr;
    }
    static void Unloaded() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    static void ClickDay(datefrm* form, const QDate& date) {
        CnCalendar* cal = form->CnCalendar1;
        QWidget* grid = cal->findChild<QWidget*>(QStringLiteral("grid"));
        QTest::mouseClick(grid, Qt::LeftButton, {}, cal->cellRect(date).center() - grid->pos());
    }

    std::vector<std::optional<QDate>> opened;
};

TEST_F(DateFormTest, OneModelessWindowWithTodaysMonth) {
    forms::Call(forms::ShowDateForm);
    datefrm* form = datefrm::Instance();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isModal());
    EXPECT_EQ(form->parentWidget(), nullptr);
    EXPECT_EQ(form->windowTitle().toStdString(), "日历查询");
    EXPECT_EQ(form->CnCalendar1->objectName(), QStringLiteral("CnCalendar1"));
    EXPECT_EQ(form->CnCalendar1->geometry(), QRect(0, 0, 423, 235));
    EXPECT_EQ(form->CnCalendar1->value(), QDate::currentDate());

    // Showing it again brings the same window forward.
    form->CnCalendar1->setValue(QDate(2012, 6, 3));
    forms::Call(forms::ShowDateForm);
    EXPECT_EQ(datefrm::Instance(), form);
    EXPECT_EQ(form->CnCalendar1->value(), QDate(2012, 6, 3));
}

TEST_F(DateFormTest, ChoosingADayOpensTheEditorWithItAndClosesTheWindow) {
    datefrm* form = datefrm::ShowForm();
    form->CnCalendar1->setValue(QDate(2012, 6, 3));
    ClickDay(form, QDate(2012, 6, 3));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], std::optional<QDate>(QDate(2012, 6, 3)));
    Unloaded();
    EXPECT_EQ(datefrm::Instance(), nullptr);
}

TEST_F(DateFormTest, ClosingWithoutChoosingOpensNothingAndReopensOnToday) {
    datefrm* form = datefrm::ShowForm();
    form->CnCalendar1->setValue(QDate(2012, 6, 3));
    form->close();
    Unloaded();
    EXPECT_EQ(datefrm::Instance(), nullptr);
    EXPECT_TRUE(opened.empty());

    form = datefrm::ShowForm();
    EXPECT_EQ(form->CnCalendar1->value(), QDate::currentDate());
    EXPECT_EQ(form->CnCalendar1->shownMonth(), QDate::currentDate().month());
}

TEST_F(DateFormTest, TheMainWindowsCalendarOpensNothing) {
    // A calendar control by itself raises its event and nothing more.
    CnCalendar date1;
    date1.resize(521, 235);
    date1.show();
    date1.setValue(QDate(2026, 12, 12));
    QWidget* grid = date1.findChild<QWidget*>(QStringLiteral("grid"));
    QTest::mouseClick(grid, Qt::LeftButton, {},
                      date1.cellRect(QDate(2026, 12, 15)).center() - grid->pos());
    EXPECT_EQ(date1.value(), QDate(2026, 12, 15));
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(datefrm::Instance(), nullptr);
}

TEST_F(DateFormTest, TheKeyboardStartsOnTheGridAndDrivesIt) {
    datefrm* form = datefrm::ShowForm();
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    QWidget* grid = form->CnCalendar1->findChild<QWidget*>(QStringLiteral("grid"));
    ASSERT_EQ(QApplication::focusWidget(), grid);

    form->CnCalendar1->setValue(QDate(2026, 3, 31));
    const struct {
        Qt::Key key;
        QDate value;
    } steps[] = {
        {Qt::Key_Right, QDate(2026, 4, 1)},   {Qt::Key_PageDown, QDate(2026, 5, 1)},
        {Qt::Key_Up, QDate(2026, 4, 24)},     {Qt::Key_PageUp, QDate(2026, 3, 24)},
        {Qt::Key_Home, QDate::currentDate()}, {Qt::Key_Left, QDate::currentDate().addDays(-1)},
    };
    for (const auto& s : steps) {
        QTest::keyClick(QApplication::focusWidget(), s.key);
        EXPECT_EQ(form->CnCalendar1->value(), s.value) << s.key;
    }
    EXPECT_TRUE(opened.empty());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], std::optional<QDate>(QDate::currentDate().addDays(-1)));
}

} // namespace
} // namespace vantor
