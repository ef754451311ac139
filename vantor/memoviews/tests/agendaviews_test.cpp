// The memo views as an agenda: a time of day in the date box, the repeat box, changing a memo
// from the list in place, and the marks that follow every change.

#include "addnotefrm.h"
#include "agendamarks.h"
#include "agendastore.h"
#include "appdir.h"
#include "forms.h"
#include "memotab.h"
#include "messages.h"
#include "notefiles.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace vantor;
using agenda::AgendaItem;
using agenda::Repeat;

namespace {

// The memo tab's controls: the five-column list (date and title shown) and the content box.
struct MemoHost : QWidget {
    // Only SSTab1 is parented at construction. The other three controls get the tab page as parent
    // through its layout, so the host deletes all of them.
    QTabWidget* SSTab1 = new QTabWidget(this);
    QLabel* lbltip = new QLabel;
    QTreeWidget* ListView1 = new QTreeWidget;
    QPlainTextEdit* txtshowinfo = new QPlainTextEdit;
    // Declared after the four controls, because members are initialized in declaration order and
    // MemoTab installs its event filters on them at construction.
    memo::MemoTab tab{{SSTab1, lbltip, ListView1, txtshowinfo}};

    MemoHost() {
        auto* page = new QWidget;
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->addWidget(lbltip);
        pageLayout->addWidget(ListView1);
        pageLayout->addWidget(txtshowinfo);
        SSTab1->addTab(page, QStringLiteral("备忘录"));
        (new QVBoxLayout(this))->addWidget(SSTab1);
        // These headers mirror MemoTab's columns: date, title, content, tip and id. Columns 2 to 4
        // are hidden, leaving date and title visible.
        ListView1->setHeaderLabels({QStringLiteral("日期"), QStringLiteral("主题"),
                                    QStringLiteral("内容"), QStringLiteral("提示"),
                                    QStringLiteral("序号")});
        // The narrow 80-pixel date column gives ShowNote room to widen it for a time of day, which
        // TheDateBoxTakesATimeOfDay checks.
        ListView1->setColumnWidth(0, 80);
        for (int column = 2; column < 5; ++column)
            ListView1->setColumnHidden(column, true);
        resize(600, 400);
    }

    // Returns one column's text down all top-level rows, so a whole list can be compared in one
    // expectation.
    QStringList column(int c) const {
        QStringList texts;
        for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
            texts << ListView1->topLevelItem(i)->text(c);
        return texts;
    }

    // A fatal assertion in a void helper returns only from this helper. The calling test goes on,
    // with no editor opened.
    void doubleClickItem(int row) {
        QTreeWidgetItem* item = ListView1->topLevelItem(row);
        ASSERT_NE(item, nullptr);
        // A double click as the platform delivers it: press and release, then the second press
        // as a double click, then its release.
        const QPoint at = ListView1->visualItemRect(item).center();
        // The clicks go to the viewport, where MemoTab's filter sees the left release and the tree
        // emits itemDoubleClicked.
        QTest::mouseClick(ListView1->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(ListView1->viewport(), Qt::LeftButton, {}, at);
    }
};

// Each test works on NoteFileTest's file path_ in dir_. Message and question boxes go to sinks
// instead of being shown.
class AgendaViews : public notefiles::NoteFileTest {
protected:
    void SetUp() override {
        NoteFileTest::SetUp();
        SetAppDirForTesting(dir_.path());
        // Message texts are collected in order, so a test can require exactly one box and check
        // its wording.
        SetMessageSink([this](const MessageRecord& m) { messages_.push_back(m.text); });
        SetQuestionSink([](const MessageRecord&) { return true; }); // deleting asks first
        // BindForms sets forms::ShowAddNoteForm, which TearDown clears again.
        memo::BindForms();
        host_ = std::make_unique<MemoHost>();
        // Any call to RefreshMainNotes rebuilds this host's list, which is how the list checks
        // below see it follow the editor's saves.
        forms::RefreshMainNotes = [this] { host_->tab.RefreshList(); };
        host_->show();
        // The host must be on screen: clicks need real item geometry, and TodayNote reports
        // failures only while its window is visible.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host_.get()));
    }

    void TearDown() override {
        // The editor is a single instance that outlives the test. Deleting it lets the next test
        // start with no open editor, which DoubleClickOnAMemoAlreadyGoneIsTold relies on when it
        // checks Instance().
        delete addnotefrm::Instance();
        forms::RefreshMainNotes = nullptr;
        forms::ShowAddNoteForm = nullptr;
        // RefreshMainNotes is unbound before the host goes, so nothing can call into a deleted
        // tab.
        host_.reset();
        SetQuestionSink(nullptr);
        SetMessageSink(nullptr);
    }

    // Writes a memo straight through the store, without the editor. The content is the title plus
    // "的内容", so content checks have a known value. A failed append is recorded and yields id 0.
    qint64 append(const QDate& date, const QString& title, Repeat repeat = Repeat::None,
                  std::optional<QTime> time = std::nullopt, bool remind = false) {
        AgendaItem item;
        item.date = date;
        item.time = time;
        item.title = title;
        item.content = title + QStringLiteral("的内容");
        item.remind = remind;
        item.repeat = repeat;
        const auto id = agenda::AppendAgendaItem(path_, item);
        EXPECT_TRUE(id.ok());
        return id ? *id : 0;
    }

    // A failed read is recorded and gives a default item, so the field checks that follow fail
    // instead of reading nothing.
    AgendaItem stored(qint64 id) {
        const auto item = agenda::ReadAgendaItem(path_, id);
        EXPECT_TRUE(item.ok());
        return item ? *item : AgendaItem{};
    }

    std::unique_ptr<MemoHost> host_;
    std::vector<QString> messages_;
};

TEST_F(AgendaViews, TheEditorOffersTheRepeatRules) {
    addnotefrm* editor = addnotefrm::Show();
    EXPECT_EQ(editor->Label5->text(), QStringLiteral("重复"));
    QStringList entries;
    for (int i = 0; i < editor->cborepeat->count(); ++i)
        entries << editor->cborepeat->itemText(i);
    EXPECT_EQ(entries, (QStringList{QStringLiteral("不重复"), QStringLiteral("每年（公历）"),
                                    QStringLiteral("每年（农历）")}));
    // Index 0, "不重复", is the starting choice of a fresh editor. The box must also be found by its
    // object name.
    EXPECT_EQ(editor->cborepeat->currentIndex(), 0);
    EXPECT_EQ(editor->cborepeat, editor->findChild<QComboBox*>(QStringLiteral("cborepeat")));
}

// What the date box takes, and what the store and the list then hold.
TEST_F(AgendaViews, TheDateBoxTakesATimeOfDay) {
    // Each typed date is added as a new memo to an emptied table. listed nullptr means the text is
    // refused with "日期无效" and no row is written. Midnight is stored as no time at all.
    const struct {
        const char* typed;
        std::optional<QTime> time; // stored, when the text is taken
        const char* listed;        // the list's date cell; nullptr: refused, nothing written
    } cases[] = {
        {"2026-12-12 14:30", QTime(14, 30), "2026-12-12 14:30"},
        {"2026-12-12 9:05", QTime(9, 5), "2026-12-12 09:05"},
        {"2026-12-12 08:30:15", QTime(8, 30, 15), "2026-12-12 08:30:15"},
        {"2026-12-12", std::nullopt, "2026-12-12"},
        {"2026-12-12 00:00", std::nullopt, "2026-12-12"},
        {"2026-12-12 24:00", std::nullopt, nullptr},
        {"2026-12-12 9", std::nullopt, nullptr},
    };
    addnotefrm* editor = addnotefrm::Show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts from an empty table, so the single row read back belongs to this case.
        ASSERT_TRUE(notefiles::Query(path_, "DELETE FROM beiwang").isEmpty());
        messages_.clear();
        editor->txtdate->setText(QString::fromUtf8(c.typed));
        QTest::mouseClick(editor->cmdadd, Qt::LeftButton);
        // Each click yields exactly one box: the success or the refusal.
        ASSERT_EQ(messages_.size(), 1u);
        if (!c.listed) {
            EXPECT_TRUE(messages_.front().contains(QStringLiteral("日期无效")));
            EXPECT_EQ(notefiles::RowCount(path_), 0);
            continue;
        }
        EXPECT_EQ(messages_.front(), QStringLiteral("备忘录添加成功！"));
        const auto items = agenda::ReadAgenda(path_);
        ASSERT_TRUE(items.ok());
        ASSERT_EQ(items->size(), 1u);
        EXPECT_EQ(items->front().date, QDate(2026, 12, 12));
        EXPECT_EQ(items->front().time, c.time);
        // "9:05" is listed zero-padded as "09:05". Seconds appear only when they are not zero, as
        // dateCell formats them.
        EXPECT_EQ(host_->column(0), QStringList{QString::fromUtf8(c.listed)});
    }
    // The column grew to show the time.
    EXPECT_GE(host_->ListView1->columnWidth(0), host_->ListView1->fontMetrics().horizontalAdvance(
                                                    QStringLiteral("2026-12-12 14:30")));
}

TEST_F(AgendaViews, ANewMemoKeepsItsRepeatAndReminder) {
    addnotefrm* editor = addnotefrm::Show();
    editor->txtdate->setText(QStringLiteral("2012-05-21"));
    editor->txttitle->setText(QStringLiteral("外婆生日"));
    // Option2 turns the reminder off and index 2 picks the lunar yearly rule. Both must come back
    // from the store.
    editor->Option2->setChecked(true);
    editor->cborepeat->setCurrentIndex(2);
    QTest::mouseClick(editor->cmdadd, Qt::LeftButton);
    const auto items = agenda::ReadAgenda(path_);
    ASSERT_TRUE(items.ok());
    ASSERT_EQ(items->size(), 1u);
    EXPECT_EQ(items->front().repeat, Repeat::YearlyLunar);
    EXPECT_FALSE(items->front().remind);
    // 闰四月初一 2012 is back on 四月初一 2013.
    EXPECT_EQ(agenda::CountAgendaOn(path_, QDate(2013, 5, 10)).value(), 1);
}

// A double-click opens the memo in the editor; every field, the reminder and the repeat rule
// are changed through the widgets, and each save rewrites the same row.
TEST_F(AgendaViews, ADoubleClickedMemoIsChangedInPlace) {
    // Stored with a time, the solar yearly rule and a reminder, so the editor must show "… 14:30"
    // in the date box, Option1 checked and repeat index 1.
    const qint64 id = append(QDate(2026, 12, 12), QStringLiteral("开会"), Repeat::YearlySolar,
                             QTime(14, 30), true);
    host_->tab.RefreshList();
    // This goes through MemoTab::ListView1_DblClick, which reads the memo by its hidden id and
    // opens addnotefrm::Edit.
    host_->doubleClickItem(0);
    addnotefrm* editor = addnotefrm::Instance();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("修改备忘录"));
    EXPECT_EQ(editor->cmdadd->text(), QStringLiteral("保 存"));
    EXPECT_EQ(editor->Frame1->title(), QStringLiteral("修改"));
    EXPECT_EQ(editor->editingId(), id);
    EXPECT_EQ(editor->txtdate->text(), QStringLiteral("2026-12-12 14:30"));
    EXPECT_EQ(editor->txttitle->text(), QStringLiteral("开会"));
    EXPECT_EQ(editor->txtcontent->toPlainText(), QStringLiteral("开会的内容"));
    EXPECT_TRUE(editor->Option1->isChecked());
    EXPECT_EQ(editor->cborepeat->currentIndex(), 1);

    // The edits build on each other in order: each changes one box, then saves. listedDate is the
    // list's date cell afterwards, so every edit after the second keeps the date-only cell.
    const struct {
        const char* name;
        std::function<void()> change;
        std::function<void(const AgendaItem&)> check;
        const char* listedDate;
    } edits[] = {
        {"date and time", [&] { editor->txtdate->setText(QStringLiteral("2027-1-5 9:05")); },
         [](const AgendaItem& m) {
             EXPECT_EQ(m.date, QDate(2027, 1, 5));
             EXPECT_EQ(m.time, QTime(9, 5));
         },
         "2027-01-05 09:05"},
        {"time removed", [&] { editor->txtdate->setText(QStringLiteral("2027-01-05")); },
         [](const AgendaItem& m) { EXPECT_EQ(m.time, std::nullopt); }, "2027-01-05"},
        {"title", [&] { editor->txttitle->setText(QStringLiteral("周会")); },
         [](const AgendaItem& m) { EXPECT_EQ(m.title, QStringLiteral("周会")); }, "2027-01-05"},
        {"content", [&] { editor->txtcontent->setPlainText(QStringLiteral("三楼")); },
         [](const AgendaItem& m) { EXPECT_EQ(m.content, QStringLiteral("三楼")); }, "2027-01-05"},
        {"reminder off", [&] { editor->Option2->setChecked(true); },
         [](const AgendaItem& m) { EXPECT_FALSE(m.remind); }, "2027-01-05"},
        {"lunar repeat", [&] { editor->cborepeat->setCurrentIndex(2); },
         [](const AgendaItem& m) { EXPECT_EQ(m.repeat, Repeat::YearlyLunar); }, "2027-01-05"},
        {"no repeat", [&] { editor->cborepeat->setCurrentIndex(0); },
         [](const AgendaItem& m) { EXPECT_EQ(m.repeat, Repeat::None); }, "2027-01-05"},
    };
    // The spy starts after the editor opens, so only the saves are counted.
    QSignalSpy marksChanged(&memo::SharedAgendaMarks(), &memo::AgendaMarks::changed);
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        messages_.clear();
        e.change();
        QTest::mouseClick(editor->cmdadd, Qt::LeftButton);
        EXPECT_EQ(messages_, std::vector<QString>{QStringLiteral("备忘录修改成功！")});
        // Still one row: the save rewrote the memo instead of adding another.
        EXPECT_EQ(notefiles::RowCount(path_), 1);
        e.check(stored(id));
        EXPECT_EQ(host_->column(0), QStringList{QString::fromUtf8(e.listedDate)});
        // After each list rebuild the hidden id column still holds the same id.
        EXPECT_EQ(host_->column(4), QStringList{QString::number(id)});
    }
    // One changed signal per save: seven edits, seven signals.
    EXPECT_EQ(marksChanged.count(), static_cast<int>(std::size(edits)));
    EXPECT_EQ(host_->column(1), QStringList{QStringLiteral("周会")});
}

TEST_F(AgendaViews, AMemoDeletedMeanwhileIsNotWritten) {
    const qint64 id = append(QDate(2026, 12, 12), QStringLiteral("要删的"));
    host_->tab.RefreshList();
    host_->doubleClickItem(0);
    addnotefrm* editor = addnotefrm::Instance();
    ASSERT_NE(editor, nullptr);
    // RemoveNote takes the id as text, just as DeleteNote passes it from the hidden column.
    ASSERT_TRUE(memo::RemoveNote(path_, QString::number(id)).ok()); // another copy deletes it
    editor->txttitle->setText(QStringLiteral("改过的"));
    editor->cborepeat->setCurrentIndex(1);
    QTest::mouseClick(editor->cmdadd, Qt::LeftButton);

    // The failed save shows a single message, the "已不存在" one.
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(messages_.front().contains(QStringLiteral("已不存在")))
        << messages_.front().toStdString();
    EXPECT_EQ(notefiles::RowCount(path_), 0);
    // memo_repeat is counted too, since this edit also picked a repeat rule before saving.
    EXPECT_EQ(notefiles::Query(path_, "SELECT count(*) FROM memo_repeat"),
              QStringList{QStringLiteral("0")});
    EXPECT_TRUE(host_->column(1).isEmpty());
    // What was typed stays; the editor now adds a new memo.
    EXPECT_EQ(editor->txttitle->text(), QStringLiteral("改过的"));
    // The caption, button and frame switch back to the new-memo wording, and editingId is cleared.
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("增加备忘录"));
    EXPECT_EQ(editor->cmdadd->text(), QStringLiteral("添 加"));
    EXPECT_EQ(editor->Frame1->title(), QStringLiteral("添加"));
    EXPECT_EQ(editor->editingId(), std::nullopt);
}

TEST_F(AgendaViews, DoubleClickOnAMemoAlreadyGoneIsTold) {
    const qint64 id = append(QDate(2026, 12, 12), QStringLiteral("a"));
    append(QDate(2026, 12, 13), QStringLiteral("b"));
    host_->tab.RefreshList();
    // The list still shows both memos while the one in the double-clicked row is already gone from
    // the file.
    ASSERT_TRUE(memo::RemoveNote(path_, QString::number(id)).ok());
    host_->doubleClickItem(1);
    // ReadAgendaItem failed with NoSuchRow, so no editor opened, one message was shown, and the
    // list was rebuilt with only "b".
    EXPECT_EQ(addnotefrm::Instance(), nullptr);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(messages_.front().contains(QStringLiteral("已不存在")));
    EXPECT_EQ(host_->column(1), QStringList{QStringLiteral("b")});
}

// The add buttons turn an editor that changes a memo back into a new memo's editor; a date
// picked in the calendar window changes only the date box.
TEST_F(AgendaViews, OpeningTheEditorWhileChangingAMemo) {
    append(QDate(2026, 12, 12), QStringLiteral("a"), Repeat::YearlySolar);
    host_->tab.RefreshList();
    host_->doubleClickItem(0);
    addnotefrm* editor = addnotefrm::Instance();
    ASSERT_NE(editor, nullptr);

    // Show hands back the same editor, with the date box set from the argument. The id and other
    // boxes are untouched, so the save still rewrites the memo.
    EXPECT_EQ(addnotefrm::Show(QDate(2026, 12, 20)), editor);
    EXPECT_TRUE(editor->editingId().has_value());
    EXPECT_EQ(editor->txtdate->text(), QStringLiteral("2026-12-20"));
    EXPECT_EQ(editor->txttitle->text(), QStringLiteral("a"));

    // Without a date, Show resets everything: no id, today's date, empty title, Option1 and no
    // repeat.
    EXPECT_EQ(addnotefrm::Show(), editor);
    EXPECT_EQ(editor->editingId(), std::nullopt);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("增加备忘录"));
    EXPECT_EQ(editor->txtdate->text(), memo::DayText(QDate::currentDate()));
    EXPECT_TRUE(editor->txttitle->text().isEmpty());
    EXPECT_TRUE(editor->Option1->isChecked());
    EXPECT_EQ(editor->cborepeat->currentIndex(), 0);
}

TEST_F(AgendaViews, MarksOfAMonth) {
    // A lunar yearly memo from an earlier year must occur in this February, on the same day as the
    // timed memo.
    append(QDate(2024, 2, 9), QStringLiteral("除夕"), Repeat::YearlyLunar);
    append(QDate(2026, 2, 16), QStringLiteral("拜年"), Repeat::None, QTime(19, 0));
    // An empty title is marked as "（无主题）".
    append(QDate(2026, 2, 3), QString());
    // The March memo lies outside the span, so only two days are marked.
    append(QDate(2026, 3, 1), QStringLiteral("三月"));
    // A non-empty path, so marks reads this file and not NoteDbPath().
    const memo::AgendaMarks marks(path_);
    const QHash<QDate, QStringList> february = marks.marks(QDate(2026, 2, 1), QDate(2026, 2, 28));
    EXPECT_EQ(february.size(), 2);
    EXPECT_EQ(february.value(QDate(2026, 2, 16)),
              (QStringList{QStringLiteral("除夕"), QStringLiteral("19:00 拜年")}));
    EXPECT_EQ(february.value(QDate(2026, 2, 3)), QStringList{QStringLiteral("（无主题）")});
    // A file that cannot be read marks nothing.
    EXPECT_TRUE(memo::AgendaMarks(dir_.filePath(QStringLiteral("none.db")))
                    .marks(QDate(2026, 2, 1), QDate(2026, 2, 28))
                    .isEmpty());
}

TEST_F(AgendaViews, AddsAndDeletesTellTheMarks) {
    QSignalSpy marksChanged(&memo::SharedAgendaMarks(), &memo::AgendaMarks::changed);
    addnotefrm* editor = addnotefrm::Show();
    // A save with the editor's starting boxes succeeds and signals once.
    QTest::mouseClick(editor->cmdadd, Qt::LeftButton);
    EXPECT_EQ(marksChanged.count(), 1);
    // An invalid date is refused and must not signal.
    editor->txtdate->setText(QStringLiteral("no date"));
    QTest::mouseClick(editor->cmdadd, Qt::LeftButton);
    EXPECT_EQ(marksChanged.count(), 1);
    // DeleteNote works on the selection; setCurrentItem selects the row under the tree's default
    // single selection.
    host_->ListView1->setCurrentItem(host_->ListView1->topLevelItem(0));
    host_->tab.DeleteNote();
    EXPECT_EQ(notefiles::RowCount(path_), 0);
    // The delete signals a second time and empties the table.
    EXPECT_EQ(marksChanged.count(), 2);
}

// Today's hint and the strip's count take every memo due today: a time of day, or a yearly
// memo of an earlier year, is enough.
TEST_F(AgendaViews, TodaysHintCountsTimedAndRepeatingMemos) {
    // The cases are relative to the current date, so they hold on any run day. A yearly memo dated
    // in a future year does not count yet.
    const QDate today = QDate::currentDate();
    const struct {
        const char* name;
        QDate date;
        Repeat repeat;
        std::optional<QTime> time;
        int due;
    } cases[] = {
        {"another day", today.addDays(1), Repeat::None, std::nullopt, 0},
        {"yearly, four years ago", today.addYears(-4), Repeat::YearlySolar, std::nullopt, 1},
        {"yearly from next year", today.addYears(4), Repeat::YearlySolar, std::nullopt, 0},
        {"today with a time", today, Repeat::None, QTime(23, 59), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty table, so the count concerns only this case's memo.
        ASSERT_TRUE(notefiles::Query(path_, "DELETE FROM beiwang").isEmpty());
        append(c.date, QStringLiteral("x"), c.repeat, c.time);
        // The hint label and TodayNoteCount must agree on each case, 0 or 1.
        host_->tab.TodayNote();
        EXPECT_EQ(host_->lbltip->text(), c.due ? QStringLiteral("今天你有安排，请注意查看！")
                                               : QStringLiteral("今天没有什么安排！"));
        EXPECT_EQ(memo::TodayNoteCount(), c.due);
    }
}

} // namespace
