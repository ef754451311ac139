// The memo book in the real main window: the editor reached from its buttons, the list rebuilt
// after adding and deleting, a memo surviving a new main window, and today's hint on the
// calendar tab and on the floating strip.

#include "addnotefrm.h"
#include "appdir.h"
#include "floatfrm.h"
#include "mainfrm.h"
#include "messages.h"
#include "notefiles.h"
#include "notestore.h"
#include "shell.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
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
    }
    void TearDown() override { SetMessageSink(nullptr); }

    // The main window as the program opens it; its start-up points AppDir at the test program,
    // so the memo book is pointed at the test's folder afterwards.
    mainfrm* open(Shell& shell) {
        mainfrm* window = shell.ShowMain();
        SetAppDirForTesting(dir_.path());
        return window;
    }

    std::vector<QString> messages_;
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
    // Each add rebuilds the list; nothing is listed twice.
    EXPECT_EQ(window->ListView1->topLevelItemCount(), 2);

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
    window->SSTab1->setCurrentIndex(mainfrm::CalendarTab);
    EXPECT_EQ(window->lbltip->text(), QStringLiteral("今天没有什么安排！"));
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
