// The memo book's reminders and calendar files where the user meets them: a reminder opened from
// its notification lands on the memo tab with its memo shown, and the 备忘录 menu writes and
// reads calendar files with one "提示" box each.

#include "agendamarks.h"
#include "agendastore.h"
#include "appdir.h"
#include "floatfrm.h"
#include "mainfrm.h"
#include "menucommands.h"
#include "messages.h"
#include "notefiles.h"
#include "shell.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace vantor;

namespace {

class AgendaInMainWindow : public notefiles::NoteFileTest {
protected:
    void SetUp() override {
        NoteFileTest::SetUp();
        SetMessageSink([this](const MessageRecord& m) { messages_.push_back(m); });
    }
    void TearDown() override {
        SetMessageSink(nullptr);
        pages::SetCalendarPathAsker(nullptr);
    }

    // The main window as the program opens it, its memo book pointed at the test's folder.
    mainfrm* open(Shell& shell) {
        mainfrm* window = shell.ShowMain();
        SetAppDirForTesting(dir_.path());
        return window;
    }

    qint64 add(QDate date, const char* title, const char* content) {
        agenda::AgendaItem item;
        item.date = date;
        item.title = QString::fromUtf8(title);
        item.content = QString::fromUtf8(content);
        item.remind = true;
        auto id = agenda::AppendAgendaItem(path_, item);
        EXPECT_TRUE(id.ok());
        return id.ok() ? *id : 0;
    }

    std::vector<MessageRecord> messages_;
};

} // namespace

TEST_F(AgendaInMainWindow, AReminderOpensItsMemoOnTheMemoTab) {
    const qint64 oldest = add(QDate(2020, 1, 1), "最早的", "很久以前的内容");
    for (int day = 1; day <= 21; ++day)
        add(QDate(2026, 11, day), "填充", "");
    const qint64 meeting = add(QDate(2026, 12, 12), "开会", "  带上材料  ");
    Shell shell;
    mainfrm* window = open(shell);
    window->SSTab1->setCurrentIndex(mainfrm::CalendarTab);

    shell.ShowMemo(meeting);
    EXPECT_EQ(window->SSTab1->currentIndex(), mainfrm::MemoTab);
    ASSERT_NE(window->ListView1->currentItem(), nullptr);
    EXPECT_EQ(window->ListView1->currentItem()->text(4), QString::number(meeting));
    EXPECT_EQ(window->txtshowinfo->toPlainText(), QStringLiteral("带上材料"));

    // Beyond the newest memos the list holds: no row is selected, the content is shown.
    shell.ShowMemo(oldest);
    EXPECT_EQ(window->ListView1->selectedItems().size(), 0);
    EXPECT_EQ(window->txtshowinfo->toPlainText(), QStringLiteral("很久以前的内容"));

    // The main window was minimised to the strip meanwhile: it comes back.
    window->SSTab1->setCurrentIndex(mainfrm::CalendarTab);
    window->setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(shell.Float() && shell.Float()->isVisible());
    shell.ShowMemo(meeting);
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(!shell.Float() || !shell.Float()->isVisible());
    EXPECT_EQ(window->SSTab1->currentIndex(), mainfrm::MemoTab);
    ASSERT_NE(window->ListView1->currentItem(), nullptr);
    EXPECT_EQ(window->ListView1->currentItem()->text(4), QString::number(meeting));
    EXPECT_TRUE(messages_.empty());
}

TEST_F(AgendaInMainWindow, TheMemoMenuWritesAndReadsCalendarFiles) {
    add(QDate(2026, 12, 12), "开会", "带上材料");
    Shell shell;
    mainfrm* window = open(shell);
    auto* exportAction = window->findChild<QAction*>(QStringLiteral("mnuexportcal"));
    auto* importAction = window->findChild<QAction*>(QStringLiteral("mnuimportcal"));
    ASSERT_TRUE(exportAction && importAction);
    EXPECT_EQ(exportAction->text(), QStringLiteral("导出日历文件…"));
    EXPECT_EQ(importAction->text(), QStringLiteral("导入日历文件…"));
    EXPECT_TRUE(window->mnunote->actions().contains(exportAction));

    QString answer = dir_.filePath(QStringLiteral("备忘录.ics"));
    std::vector<bool> asked;
    pages::SetCalendarPathAsker([&](QWidget*, bool save) {
        asked.push_back(save);
        return answer;
    });
    exportAction->trigger();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].title, QStringLiteral("提示"));
    EXPECT_EQ(messages_[0].icon, MessageIcon::Information);
    EXPECT_TRUE(messages_[0].text.startsWith(QStringLiteral("已将 1 条备忘录导出到日历文件")));
    ASSERT_TRUE(QFile::exists(answer));

    // A file of another program adds a memo (the other is one the book has: no UID, the same
    // date, title and content); the list shows it at once.
    window->SSTab1->setCurrentIndex(mainfrm::MemoTab);
    const QString other = dir_.filePath(QStringLiteral("other.ics"));
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:x@example.com\r\n"
               "DTSTART;VALUE=DATE:20261213\r\nSUMMARY:交电费\r\nEND:VEVENT\r\n"
               "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20261212\r\n"
               "SUMMARY:开会\r\nDESCRIPTION:带上材料\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    file.close();
    answer = other;
    QSignalSpy marksChanged(&memo::SharedAgendaMarks(), &memo::AgendaMarks::changed);
    importAction->trigger();
    EXPECT_EQ(marksChanged.count(), 1); // the calendars mark the new day
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_EQ(messages_[1].text,
              QStringLiteral("日历文件中有 2 个日程：导入 1 条备忘录，更新 0 条已有的备忘录，1 "
                             "条与已有备忘录相同，已跳过。"));
    EXPECT_EQ(window->ListView1->topLevelItemCount(), 2);

    // A broken file: a warning, and the memo book as it was.
    const QString broken = dir_.filePath(QStringLiteral("broken.ics"));
    QFile brokenFile(broken);
    ASSERT_TRUE(brokenFile.open(QIODevice::WriteOnly));
    brokenFile.write("<html>not a calendar</html>");
    brokenFile.close();
    answer = broken;
    importAction->trigger();
    ASSERT_EQ(messages_.size(), 3u);
    EXPECT_EQ(messages_[2].icon, MessageIcon::Exclamation);
    EXPECT_TRUE(messages_[2].text.contains(QStringLiteral("没有导入任何内容")));
    EXPECT_EQ(notefiles::RowCount(path_), 2);

    // Cancelling the file dialog does nothing.
    answer.clear();
    exportAction->trigger();
    importAction->trigger();
    EXPECT_EQ(messages_.size(), 3u);
    EXPECT_EQ(asked, (std::vector<bool>{true, false, false, true, false}));
}
