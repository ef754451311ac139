// The memo book in the real main window: the editor reached from its buttons, the list rebuilt
// after adding and deleting, a memo surviving a new main window, and today's hint on the
// calendar tab and on the floating strip.

#include "addnotefrm.h"
#include "appdir.h"
#include "cncalendar.h"
#include "datefrm.h"
#include "floatfrm.h"
#include "forms.h"
#include "mainfrm.h"
#include "messages.h"
#include "notedate.h"
#include "notefiles.h"
#include "notestore.h"
#include "shell.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <vector>

using namespace vantor;

namespace {

class MemoInMainWindow : public notefiles::NoteFileTest {
protected:
    void SetUp() override {
        NoteFileTest::SetUp();
        SetMessageSink([this](const MessageRecord& m) { messages_.push_back(m.text); });
        SetQuestionSink([this](const MessageRecord& m) {
            questions_.push_back(m.text);
            return true;
        });
    }
    void TearDown() override {
        SetQuestionSink(nullptr);
        SetMessageSink(nullptr);
    }

    // The main window as the program opens it; its start-up points AppDir at the test program,
    // so the memo book is pointed at the test's folder afterwards.
    mainfrm* open(Shell& shell) {
        mainfrm* window = shell.ShowMain();
        SetAppDirForTesting(dir_.path());
        return window;
    }

    std::vector<QString> messages_;
    std::vector<QString> questions_;
};

TEST_F(MemoInMainWindow, AMemoWrittenInTheEditorLivesThroughTheWholeRound) {
    Shell shell;
    mainfrm* window = open(shell);
    window->SSTab1->setCurrentIndex(mainfrm::MemoTab);
    ASSERT_EQ(window->ListView1->topLevelItemCount(), 0);

    QTest::mouseClick(window->cmdaddnote, Qt::LeftButton);
    addnotefrm* editor = addnotefrm::Instance();
    ASSERT_NE(editor, nullptr);
    editor->txttitle->setText(QStringLiteral("部门例会"));
    editor->txtcontent->setPlainText(QStringLiteral("下午三点"));
    QTest::mouseClick(editor->cmdadd, Qt::LeftButton);
    editor->txttitle->setText(QStringLiteral("交电费"));
    QTest::mouseClick(editor->cmdadd, Qt::LeftButton);
    EXPECT_EQ(messages_, std::vector<QString>(2, QStringLiteral("备忘录添加成功！")));
    // Each add rebuilds the list; nothing is listed twice. Today's hint follows at once.
    EXPECT_EQ(window->ListView1->topLevelItemCount(), 2);
    EXPECT_EQ(window->lbltip->text(), QStringLiteral("今天你有安排，请注意查看！"));

    window->SSTab1->setCurrentIndex(mainfrm::CalendarTab);
    EXPECT_EQ(window->lbltip->text(), QStringLiteral("今天你有安排，请注意查看！"));
    floatfrm* strip = shell.ShowFloat();
    EXPECT_EQ(strip->Label3->text(), QStringLiteral("注意:今天你有安排！"));
    EXPECT_TRUE(strip->Label3->font().bold());
    delete strip;

    // A new main window reads the memos back from the file.
    window->close();
    QTRY_VERIFY(shell.Main() == nullptr);
    window = open(shell);
    window->SSTab1->setCurrentIndex(mainfrm::MemoTab);
    ASSERT_EQ(window->ListView1->topLevelItemCount(), 2);

    messages_.clear();
    for (int left = 1; left >= 0; --left) {
        QTreeWidgetItem* first = window->ListView1->topLevelItem(0);
        QTest::mouseClick(window->ListView1->viewport(), Qt::LeftButton, {},
                          window->ListView1->visualItemRect(first).center());
        QTest::mouseClick(window->cmddelnote, Qt::LeftButton);
        EXPECT_EQ(window->ListView1->topLevelItemCount(), left);
    }
    EXPECT_EQ(messages_, std::vector<QString>(2, QStringLiteral("备忘录删除成功！")));
    EXPECT_EQ(questions_, (std::vector<QString>{QStringLiteral("确定要删除备忘录“交电费”吗？"),
                                                QStringLiteral("确定要删除备忘录“部门例会”吗？")}));
    EXPECT_EQ(window->lbltip->text(), QStringLiteral("今天没有什么安排！"));
}

// The strip may stand beside the editor (the main window minimised): a memo for today added
// meanwhile shows in its hint at once.
TEST_F(MemoInMainWindow, TheStripHintFollowsAnAddWhileItIsShown) {
    Shell shell;
    open(shell);
    floatfrm* strip = shell.ShowFloat();
    ASSERT_EQ(strip->Label3->text(), QStringLiteral("今天没有什么安排！"));
    addnotefrm* editor = addnotefrm::Show();
    editor->txttitle->setText(QStringLiteral("取快递"));
    QTest::mouseClick(editor->cmdadd, Qt::LeftButton);
    EXPECT_EQ(strip->Label3->text(), QStringLiteral("注意:今天你有安排！"));
    EXPECT_TRUE(strip->Label3->font().bold());
    EXPECT_GE(strip->Label3->width(),
              QFontMetrics(strip->Label3->font()).horizontalAdvance(strip->Label3->text()));
}

TEST_F(MemoInMainWindow, TheStripShowsANeutralHintWhenTheMemoBookCannotBeRead) {
    ASSERT_TRUE(QFile::remove(path_));
    Shell shell;
    open(shell);
    floatfrm* strip = shell.ShowFloat();
    EXPECT_FALSE(strip->Label3->text().isEmpty());
    EXPECT_NE(strip->Label3->text(), QStringLiteral("今天没有什么安排！"));
    EXPECT_NE(strip->Label3->text(), QStringLiteral("注意:今天你有安排！"));
    EXPECT_FALSE(strip->Label3->font().bold());
    EXPECT_TRUE(messages_.empty());
}

// The calendars of the main window and of the calendar window mark the days that hold memos,
// and the marks follow adds, changes and deletes.
TEST_F(MemoInMainWindow, CalendarsMarkTheDaysWithMemos) {
    Shell shell;
    mainfrm* window = open(shell);
    // The marks read the memo book, which waits for the window's first paint.
    QSignalSpy painted(window, &mainfrm::firstPainted);
    ASSERT_TRUE(painted.wait(5000));
    const QDate today = QDate::currentDate();
    window->date1->setValue(today);
    EXPECT_TRUE(window->date1->dayMarks(today).isEmpty());

    addnotefrm* editor = addnotefrm::Show();
    editor->txtdate->setText(memo::DayText(today) + QStringLiteral(" 7:30"));
    editor->txttitle->setText(QStringLiteral("晨跑"));
    QTest::mouseClick(editor->cmdadd, Qt::LeftButton);
    EXPECT_EQ(window->date1->dayMarks(today), QStringList{QStringLiteral("07:30 晨跑")});

    // A yearly memo of an earlier year marks its day of this year too.
    editor->txtdate->setText(memo::DayText(today.addYears(-4)));
    editor->txttitle->setText(QStringLiteral("纪念日"));
    editor->cborepeat->setCurrentIndex(1);
    QTest::mouseClick(editor->cmdadd, Qt::LeftButton);
    EXPECT_EQ(window->date1->dayMarks(today),
              (QStringList{QStringLiteral("纪念日"), QStringLiteral("07:30 晨跑")}));

    forms::Call(forms::ShowDateForm);
    datefrm* calendarWindow = datefrm::Instance();
    ASSERT_NE(calendarWindow, nullptr);
    EXPECT_EQ(calendarWindow->CnCalendar1->dayMarks(today).size(), 2);

    // Changed in the editor: the title follows on both calendars.
    window->SSTab1->setCurrentIndex(mainfrm::MemoTab);
    ASSERT_EQ(window->ListView1->topLevelItemCount(), 2);
    QTreeWidgetItem* morning = window->ListView1->topLevelItem(0);
    ASSERT_EQ(morning->text(1), QStringLiteral("晨跑"));
    const QPoint at = window->ListView1->visualItemRect(morning).center();
    QTest::mouseClick(window->ListView1->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(window->ListView1->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(editor->windowTitle(), QStringLiteral("修改备忘录"));
    editor->txttitle->setText(QStringLiteral("夜跑"));
    editor->txtdate->setText(memo::DayText(today) + QStringLiteral(" 21:00"));
    QTest::mouseClick(editor->cmdadd, Qt::LeftButton);
    EXPECT_EQ(window->date1->dayMarks(today),
              (QStringList{QStringLiteral("纪念日"), QStringLiteral("21:00 夜跑")}));
    EXPECT_EQ(calendarWindow->CnCalendar1->dayMarks(today),
              (QStringList{QStringLiteral("纪念日"), QStringLiteral("21:00 夜跑")}));

    // Deleted: its mark goes.
    for (int row = 0; row < 2; ++row) {
        QTreeWidgetItem* item = window->ListView1->topLevelItem(0);
        QTest::mouseClick(window->ListView1->viewport(), Qt::LeftButton, {},
                          window->ListView1->visualItemRect(item).center());
        QTest::mouseClick(window->cmddelnote, Qt::LeftButton);
    }
    EXPECT_TRUE(window->date1->dayMarks(today).isEmpty());
    EXPECT_TRUE(calendarWindow->CnCalendar1->dayMarks(today).isEmpty());
}

// The memo book is not read while the main window loads, so that its encryption is not loaded
// before the window is first drawn; today's hint follows right after that first paint. A memo
// book that is not there is passed over without a word, as loading always has.
TEST_F(MemoInMainWindow, TodaysHintFollowsTheFirstPaint) {
    ASSERT_TRUE(memo::AppendNote(path_, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
                                 QStringLiteral("交电费"), QString(), QStringLiteral("否")));
    for (const bool present : {true, false}) {
        SCOPED_TRACE(present ? "note.db present" : "note.db missing");
        if (!present) {
            ASSERT_TRUE(QFile::remove(path_));
        }
        Shell shell;
        mainfrm* window = open(shell);
        EXPECT_TRUE(window->lbltip->text().isEmpty());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        if (present) {
            QTRY_COMPARE(window->lbltip->text(), QStringLiteral("今天你有安排，请注意查看！"));
        } else {
            QTest::qWait(50); // a hint that should not come: give it the chance to
            EXPECT_TRUE(window->lbltip->text().isEmpty());
        }
        EXPECT_TRUE(messages_.empty());
        window->close();
        QTRY_VERIFY(shell.Main() == nullptr);
    }
}

} // namespace
