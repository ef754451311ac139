#include "addnotefrm.h"
#include "appdir.h"
#include "forms.h"
#include "memotab.h"
#include "messages.h"
#include "notecheck.h"
#include "notefiles.h"
#include "notestore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace vantor;
using memo::MemoTab;

namespace {

const QString kNone = QStringLiteral("今天没有什么安排！");
const QString kSome = QStringLiteral("今天你有安排，请注意查看！");

// The main window's memo controls as the main window lays them out: lbltip on the calendar tab,
// the five-column list and the content box on the memo tab, and the tab change running
// TodayNote (tab 0) or rebuilding the list (tab 3).
struct HostWindow : QWidget {
    QTabWidget* SSTab1 = new QTabWidget(this);
    QLabel* lbltip = new QLabel;
    QTreeWidget* ListView1 = new QTreeWidget;
    QPlainTextEdit* txtshowinfo = new QPlainTextEdit;
    MemoTab tab{{SSTab1, lbltip, ListView1, txtshowinfo}};

    HostWindow() {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(SSTab1);
        for (int i = 0; i < 6; ++i) {
            auto* page = new QWidget;
            auto* pageLayout = new QVBoxLayout(page);
            if (i == 0)
                pageLayout->addWidget(lbltip);
            if (i == MemoTab::kMemoTab) {
                pageLayout->addWidget(ListView1);
                pageLayout->addWidget(txtshowinfo);
            }
            SSTab1->addTab(page, QString::number(i));
        }
        ListView1->setHeaderLabels({QStringLiteral("日期"), QStringLiteral("主题"),
                                    QStringLiteral("内容"), QStringLiteral("提示"),
                                    QStringLiteral("序号")});
        for (int column = 2; column < 5; ++column)
            ListView1->setColumnHidden(column, true);
        SSTab1->setCurrentIndex(5);
        QObject::connect(SSTab1, &QTabWidget::currentChanged, &tab, [this](int index) {
            if (index == MemoTab::kMemoTab)
                tab.RefreshList();
            else if (index == 0)
                tab.TodayNote();
        });
        resize(600, 400);
    }

    QStringList column(int c) const {
        QStringList texts;
        for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
            texts << ListView1->topLevelItem(i)->text(c);
        return texts;
    }

    void clickItem(int row) {
        QTreeWidgetItem* item = ListView1->topLevelItem(row);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(ListView1->viewport(), Qt::LeftButton, {},
                          ListView1->visualItemRect(item).center());
    }
};

class MemoViews : public notefiles::NoteFileTest {
protected:
    void SetUp() override {
        NoteFileTest::SetUp();
        SetAppDirForTesting(dir_.path());
        SetMessageSink([this](const MessageRecord& m) { messages_.push_back(m); });
        SetQuestionSink([this](const MessageRecord& m) {
            questions_.push_back(m);
            return answerYes_;
        });
        memo::BindForms();
        host_ = std::make_unique<HostWindow>();
        forms::RefreshMainNotes = [this] { host_->tab.RefreshList(); };
    }

    void TearDown() override {
        memo::SetNoteDamageListener(nullptr);
        memo::ForgetNoteDbCheck(path_);
        SetQuestionSink(nullptr);
        delete addnotefrm::Instance();
        forms::RefreshMainNotes = nullptr;
        forms::ShowAddNoteForm = nullptr;
        forms::ShowDateForm = nullptr;
        host_.reset();
        SetQuestionSink(nullptr);
        SetMessageSink(nullptr);
    }

    // The main window's start: hint filled while loading, tab 0 made current, then shown.
    void startHost() {
        host_->tab.TodayNote();
        host_->SSTab1->setCurrentIndex(0);
        host_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host_.get()));
    }

    void append(const QString& date, const QString& title, const QString& content) {
        ASSERT_TRUE(memo::AppendNote(path_, date, title, content, QStringLiteral("是")).ok());
    }

    QStringList messageTexts() const {
        QStringList texts;
        for (const MessageRecord& m : messages_) {
            EXPECT_EQ(m.title, QStringLiteral("提示"));
            texts << m.text;
        }
        return texts;
    }

    std::unique_ptr<HostWindow> host_;
    std::vector<MessageRecord> messages_;
    std::vector<MessageRecord> questions_;
    bool answerYes_ = true;
};

TEST_F(MemoViews, TheEditorOpensOnceWithItsCaptionsAndDefaults) {
    forms::Call(forms::ShowAddNoteForm, std::nullopt);
    addnotefrm* editor = addnotefrm::Instance();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("增加备忘录"));
    EXPECT_FALSE(editor->isModal());
    EXPECT_EQ(editor->Frame1->title(), QStringLiteral("添加"));
    const std::pair<const char*, const char*> captions[] = {
        {"Label1", "日期"},    {"Label2", "主题"},  {"Label3", "内容"},    {"Label4", "提示"},
        {"Option1", "是"},     {"Option2", "否"},   {"Command1", "选 择"}, {"cmdadd", "添 加"},
        {"cmdclear", "清 空"}, {"cmdexit", "关 闭"}};
    for (const auto& [name, text] : captions) {
        QWidget* w = editor->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr) << name;
        const QString shown = w->property("text").toString();
        EXPECT_EQ(shown, QString::fromUtf8(text)) << name;
    }
    EXPECT_EQ(editor->txtdate->text(), memo::DayText(QDate::currentDate()));
    EXPECT_TRUE(editor->Option1->isChecked());

    // A second opening brings the same editor forward with what was typed; a date from the
    // calendar window changes only the date box.
    editor->txttitle->setText(QStringLiteral("写了一半"));
    editor->Option2->setChecked(true);
    EXPECT_EQ(addnotefrm::Show(), editor);
    EXPECT_EQ(addnotefrm::Show(QDate(2012, 6, 3)), editor);
    EXPECT_EQ(editor->txtdate->text(), QStringLiteral("2012-06-03"));
    EXPECT_EQ(editor->txttitle->text(), QStringLiteral("写了一半"));
    EXPECT_TRUE(editor->Option2->isChecked());

    // Closing unloads it; the next opening starts with the defaults again.
    QTest::mouseClick(editor->cmdexit, Qt::LeftButton);
    QTRY_VERIFY(addnotefrm::Instance() == nullptr);
    addnotefrm* again = addnotefrm::Show(QDate(2026, 1, 5));
    EXPECT_EQ(again->txtdate->text(), QStringLiteral("2026-01-05"));
    EXPECT_TRUE(again->txttitle->text().isEmpty());
    EXPECT_TRUE(again->Option1->isChecked());
}

TEST_F(MemoViews, AMemoAddedForTodayReachesTheListTheContentBoxAndTheHint) {
    startHost();
    EXPECT_EQ(host_->lbltip->text(), kNone);

    addnotefrm* editor = addnotefrm::Show();
    editor->txttitle->setText(QStringLiteral("  开会 <b>A</b> "));
    editor->txtcontent->setPlainText(QStringLiteral("  下午三点\n带上\"报告\" <i>&amp;</i>  "));
    QTest::mouseClick(editor->cmdadd, Qt::LeftButton);
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("备忘录添加成功！")});
    EXPECT_EQ(messages_.back().icon, MessageIcon::Information);

    // The list is rebuilt at once; the hint waits for the next visit of the calendar tab.
    EXPECT_EQ(host_->column(0), QStringList{memo::DayText(QDate::currentDate())});
    EXPECT_EQ(host_->column(1), QStringList{QStringLiteral("开会 <b>A</b>")});
    EXPECT_EQ(host_->column(3), QStringList{QStringLiteral("是")});
    EXPECT_FALSE(host_->column(4).front().isEmpty());
    EXPECT_EQ(host_->lbltip->text(), kNone);
    // The editor keeps its fields for the next memo.
    EXPECT_EQ(editor->txttitle->text(), QStringLiteral("  开会 <b>A</b> "));

    host_->SSTab1->setCurrentIndex(MemoTab::kMemoTab);
    ASSERT_EQ(host_->ListView1->topLevelItemCount(), 1);
    host_->clickItem(0);
    EXPECT_EQ(host_->txtshowinfo->toPlainText(),
              QStringLiteral("下午三点\n带上\"报告\" <i>&amp;</i>"));

    host_->SSTab1->setCurrentIndex(0);
    EXPECT_EQ(host_->lbltip->text(), kSome);
    EXPECT_EQ(messages_.size(), 1u);
}

TEST_F(MemoViews, AMemoForAnotherDayLeavesTheHintAlone) {
    append(memo::DayText(QDate::currentDate().addDays(1)), QStringLiteral("明天"), {});
    startHost();
    EXPECT_EQ(host_->lbltip->text(), kNone);
    QTest::mouseClick(host_->lbltip, Qt::LeftButton);
    EXPECT_EQ(host_->SSTab1->currentIndex(), MemoTab::kMemoTab);
    EXPECT_EQ(host_->column(1), QStringList{QStringLiteral("明天")});
}

TEST_F(MemoViews, TheListShowsTheLatestTwentyWithTwoDigitDatesAndEmptyTitles) {
    for (int i = 1; i <= 22; ++i)
        append(QStringLiteral("2026-1-%1").arg(i),
               i == 22 ? QString() : QStringLiteral("t%1").arg(i), QStringLiteral("c%1").arg(i));
    startHost();
    host_->SSTab1->setCurrentIndex(MemoTab::kMemoTab);
    const QStringList dates = host_->column(0);
    ASSERT_EQ(dates.size(), 20);
    EXPECT_EQ(dates.front(), QStringLiteral("2026-01-22"));
    EXPECT_EQ(dates.back(), QStringLiteral("2026-01-03"));
    EXPECT_EQ(host_->column(1).front(), QString());
    host_->clickItem(0);
    EXPECT_EQ(host_->txtshowinfo->toPlainText(), QStringLiteral("c22"));

    // Visiting the tab again rebuilds the list instead of adding to it.
    host_->SSTab1->setCurrentIndex(0);
    host_->SSTab1->setCurrentIndex(MemoTab::kMemoTab);
    EXPECT_EQ(host_->ListView1->topLevelItemCount(), 20);
}

TEST_F(MemoViews, DeletingTheLastMemoLeavesAnEmptyListAndConfirms) {
    append(QStringLiteral("2026-12-01"), QStringLiteral("唯一"), QStringLiteral("内容"));
    startHost();
    host_->SSTab1->setCurrentIndex(MemoTab::kMemoTab);
    host_->clickItem(0);
    ASSERT_EQ(host_->txtshowinfo->toPlainText(), QStringLiteral("内容"));

    host_->tab.DeleteNote();
    EXPECT_EQ(host_->ListView1->topLevelItemCount(), 0);
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("备忘录删除成功！")});
    EXPECT_EQ(host_->txtshowinfo->toPlainText(), QStringLiteral("内容"));
    EXPECT_EQ(notefiles::RowCount(path_), 0);
}

// Deleting asks first, naming the memo; 否 keeps it, 是 deletes it. Either way today's hint
// then tells the truth about today (it used to keep the deleted memo until a restart).
TEST_F(MemoViews, DeletingAsksFirstAndTheHintFollows) {
    append(memo::DayText(QDate::currentDate()), QStringLiteral("交电费"), QStringLiteral("内容"));
    startHost();
    ASSERT_EQ(host_->lbltip->text(), QStringLiteral("今天你有安排，请注意查看！"));
    host_->SSTab1->setCurrentIndex(MemoTab::kMemoTab);
    host_->clickItem(0);

    answerYes_ = false;
    host_->tab.DeleteNote(); // what "删 除" runs
    ASSERT_EQ(questions_.size(), 1u);
    EXPECT_EQ(questions_[0].title, QStringLiteral("提示"));
    EXPECT_EQ(questions_[0].text, QStringLiteral("确定要删除备忘录“交电费”吗？"));
    EXPECT_EQ(questions_[0].icon, MessageIcon::Question);
    EXPECT_EQ(notefiles::RowCount(path_), 1);
    EXPECT_EQ(host_->ListView1->topLevelItemCount(), 1);
    EXPECT_TRUE(messages_.empty());

    answerYes_ = true;
    host_->tab.DeleteNote(); // what "删 除" runs
    EXPECT_EQ(questions_.size(), 2u);
    EXPECT_EQ(notefiles::RowCount(path_), 0);
    EXPECT_EQ(messageTexts(), QStringList{QStringLiteral("备忘录删除成功！")});
    EXPECT_EQ(host_->lbltip->text(), QStringLiteral("今天没有什么安排！"));
}

TEST_F(MemoViews, ClicksWithNothingToActOnChangeNothing) {
    startHost();
    host_->SSTab1->setCurrentIndex(MemoTab::kMemoTab);
    host_->txtshowinfo->setPlainText(QStringLiteral("原来的"));
    QTest::mouseClick(host_->ListView1->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    host_->tab.DeleteNote();
    EXPECT_EQ(host_->txtshowinfo->toPlainText(), QStringLiteral("原来的"));
    EXPECT_TRUE(messages_.empty());

    // Items but none selected: neither the box nor the file changes.
    append(QStringLiteral("2026-12-01"), QStringLiteral("t"), QStringLiteral("c"));
    host_->tab.RefreshList();
    host_->ListView1->clearSelection();
    host_->tab.ListView1_Click();
    host_->tab.DeleteNote();
    EXPECT_EQ(host_->txtshowinfo->toPlainText(), QStringLiteral("原来的"));
    EXPECT_EQ(notefiles::RowCount(path_), 1);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(MemoViews, ClearEmptiesSubjectAndContentOnly) {
    addnotefrm* editor = addnotefrm::Show(QDate(2026, 1, 5));
    editor->Option2->setChecked(true);
    editor->txttitle->setText(QStringLiteral("主题"));
    editor->txtcontent->setPlainText(QStringLiteral("内容"));
    QTest::mouseClick(editor->cmdclear, Qt::LeftButton);
    EXPECT_TRUE(editor->txttitle->text().isEmpty());
    EXPECT_TRUE(editor->txtcontent->toPlainText().isEmpty());
    EXPECT_EQ(editor->txtdate->text(), QStringLiteral("2026-01-05"));
    EXPECT_TRUE(editor->Option2->isChecked());
}

TEST_F(MemoViews, ChooseOpensTheCalendarWindow) {
    int shown = 0;
    forms::ShowDateForm = [&] { ++shown; };
    QTest::mouseClick(addnotefrm::Show()->Command1, Qt::LeftButton);
    EXPECT_EQ(shown, 1);
}

TEST_F(MemoViews, ARefusedDateIsToldAndTheEditorKeepsEverything) {
    startHost();
    addnotefrm* editor = addnotefrm::Show();
    for (const QString& date : {QStringLiteral("2026-02-30"), QStringLiteral("abc"), QString()}) {
        messages_.clear();
        editor->txtdate->setText(date);
        editor->txttitle->setText(QStringLiteral("保留"));
        editor->Option2->setChecked(true);
        QTest::mouseClick(editor->cmdadd, Qt::LeftButton);
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_TRUE(messages_.front().text.contains(QStringLiteral("yyyy-mm-dd")));
        EXPECT_EQ(messages_.front().title, QStringLiteral("提示"));
        EXPECT_EQ(editor->txtdate->text(), date);
        EXPECT_EQ(editor->txttitle->text(), QStringLiteral("保留"));
        EXPECT_TRUE(editor->Option2->isChecked());
    }
    EXPECT_EQ(notefiles::RowCount(path_), 0);
    EXPECT_EQ(host_->ListView1->topLevelItemCount(), 0);
}

TEST_F(MemoViews, AMissingMemoFileIsToldEverywhereButWhileStarting) {
    ASSERT_TRUE(QFile::remove(path_));
    // While the main window loads, the hint stays empty and nothing is said.
    startHost();
    EXPECT_TRUE(host_->lbltip->text().isEmpty());
    EXPECT_TRUE(messages_.empty());

    const QString cannotOpen = QStringLiteral("无法打开备忘录数据库");
    host_->SSTab1->setCurrentIndex(MemoTab::kMemoTab); // listing
    host_->SSTab1->setCurrentIndex(0);                 // the hint, now on screen
    addnotefrm* editor = addnotefrm::Show();
    editor->txttitle->setText(QStringLiteral("保留"));
    QTest::mouseClick(editor->cmdadd, Qt::LeftButton); // adding
    const QStringList texts = messageTexts();
    ASSERT_EQ(texts.size(), 3);
    // Each names the folder the memo book belongs in.
    const QString folder = QDir::toNativeSeparators(QFileInfo(path_).absolutePath());
    for (const QString& text : texts) {
        EXPECT_TRUE(text.contains(cannotOpen)) << text.toStdString();
        EXPECT_TRUE(text.contains(folder)) << text.toStdString();
    }
    EXPECT_EQ(editor->txttitle->text(), QStringLiteral("保留"));
    EXPECT_FALSE(QFile::exists(path_));
    EXPECT_EQ(memo::TodayNoteCount(), std::nullopt);
}

TEST_F(MemoViews, DeletingAMemoThatIsAlreadyGoneIsToldAndTheListCatchesUp) {
    append(QStringLiteral("2026-12-01"), QStringLiteral("a"), {});
    append(QStringLiteral("2026-12-02"), QStringLiteral("b"), {});
    startHost();
    host_->SSTab1->setCurrentIndex(MemoTab::kMemoTab);
    host_->clickItem(0);
    // Another copy of the program deletes it first.
    ASSERT_TRUE(memo::RemoveNote(path_, host_->column(4).front()).ok());
    host_->tab.DeleteNote();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_.front().text, QStringLiteral("备忘录删除成功！"));
    EXPECT_EQ(host_->column(1), QStringList{QStringLiteral("a")});
    EXPECT_EQ(notefiles::RowCount(path_), 1);
}

// Every memo of today counts, whatever its time of day.
TEST_F(MemoViews, TheStripCountFollowsTodaysMemos) {
    EXPECT_EQ(memo::TodayNoteCount(), 0);
    append(memo::DayText(QDate::currentDate()), QStringLiteral("t"), {});
    append(memo::DayText(QDate::currentDate()) + QStringLiteral(" 10:00"), QStringLiteral("t"), {});
    append(memo::DayText(QDate::currentDate().addDays(1)), QStringLiteral("t"), {});
    EXPECT_EQ(memo::TodayNoteCount(), 2);
}

} // namespace

namespace {

// Writes memos straight into the file, past the editor's limits, in one transaction.
void InsertRaw(const QString& path, const std::vector<std::pair<QString, QString>>& memos) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    ASSERT_EQ(memo::ApplyNoteKey(db), SQLITE_OK);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "INSERT INTO beiwang (sdate, stitle, scontent, stip)"
                                 " VALUES ('2026-12-01', ?1, ?2, '是')",
                                 -1, &insert, nullptr),
              SQLITE_OK);
    for (const auto& [title, content] : memos) {
        const QByteArray t = title.toUtf8();
        const QByteArray c = content.toUtf8();
        sqlite3_bind_text(insert, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, c.constData(), int(c.size()), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

const QString kCutLine =
    QStringLiteral("\n\n……（内容太长，这里只显示了前 %1 个字，全文共 %2 个字。）");

} // namespace

// One unbroken line of 1 MB and a memo of 10 MB: clicking either shows its first 64K characters
// and how long it is, and the window answers a 100 ms timer in time.
TEST_F(MemoViews, ABigMemoOpensAtOnceCutInTheContentBox) {
    InsertRaw(path_, {{QStringLiteral("一兆"), QString(1 << 20, QLatin1Char('x'))},
                      {QStringLiteral("十兆"), QString(10 << 20, QChar(u'长'))}});
    QFont infoFont(QStringLiteral("宋体")); // as the main window has it
    infoFont.setPointSizeF(10.5);
    host_->txtshowinfo->setFont(infoFont);
    startHost();
    host_->SSTab1->setCurrentIndex(MemoTab::kMemoTab);
    ASSERT_EQ(host_->column(1), QStringList({QStringLiteral("十兆"), QStringLiteral("一兆")}));

    struct Case {
        int row;
        QString shown;
    } cases[] = {
        {0, QString(65536, QChar(u'长')) + kCutLine.arg(65536).arg(10 << 20)},
        {1, QString(65536, QLatin1Char('x')) + kCutLine.arg(65536).arg(1 << 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // The list keeps no more than what the box shows.
        EXPECT_EQ(host_->ListView1->topLevelItem(c.row)->text(2).size(), c.shown.size());

        QElapsedTimer clock;
        qint64 firedAfter = -1;
        clock.start();
        QTimer::singleShot(100, host_.get(), [&] { firedAfter = clock.elapsed(); });
        host_->clickItem(c.row);
        host_->txtshowinfo->viewport()->repaint(); // lays out and paints the shown text now
        ASSERT_TRUE(QTest::qWaitFor([&] { return firedAfter >= 0; }, 5000));
        // 100 ms asked; a loaded test machine may add a little, a frozen window adds seconds.
        EXPECT_LT(firedAfter, 400);
        EXPECT_TRUE(host_->txtshowinfo->toPlainText() == c.shown);
    }
}

TEST_F(MemoViews, TheEditorRefusesOversizedMemosAndKeepsThem) {
    struct Case {
        QString title;
        QString content;
        QString told;
    } cases[] = {
        {QString(201, QChar(u'题')), QStringLiteral("c"),
         QStringLiteral("主题太长：最多 200 个字，现在有 201 个字。请缩短后再添加。")},
        {QStringLiteral("t"), QString((1 << 20) + 1, QLatin1Char('x')),
         QStringLiteral(
             "内容太长：最多 1 MB（1048576 字节），现在有 1048577 字节。请删减后再添加。")},
    };
    addnotefrm* editor = addnotefrm::Show();
    for (const Case& c : cases) {
        messages_.clear();
        editor->txttitle->setText(c.title);
        editor->txtcontent->setPlainText(c.content);
        QTest::mouseClick(editor->cmdadd, Qt::LeftButton);
        EXPECT_EQ(messageTexts(), QStringList{c.told});
        EXPECT_EQ(messages_.back().icon, MessageIcon::Exclamation);
        EXPECT_EQ(editor->txttitle->text(), c.title);
        EXPECT_EQ(editor->txtcontent->toPlainText().size(), c.content.size());
    }
    EXPECT_EQ(notefiles::RowCount(path_), 0);
}

// A memo book of 300 memos of one day with a damaged page: told once, naming the file, when the
// list is first filled; "否" leaves the file as it was, lists the 296 memos that can be read (all
// share the date, so all are listed) and refuses new ones, "是" carries them into a new file.
TEST_F(MemoViews, ADamagedMemoBookIsToldOnceAndRepairedOnlyWhenAsked) {
    std::vector<std::pair<QString, QString>> memos;
    for (int i = 1; i <= 300; ++i)
        memos.push_back({QStringLiteral("第%1条").arg(i),
                         QStringLiteral("内容，写得长一些，好让每页只放下几条。").repeated(3)});
    InsertRaw(path_, memos);
    QByteArray bytes;
    {
        QFile file(path_);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        bytes = file.readAll();
        file.seek(bytes.size() / 2);
        file.write(QByteArray(512, 'Z'));
    }
    const QByteArray damaged = [&] {
        QFile file(path_);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    for (const bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        std::vector<MessageRecord> questions;
        SetQuestionSink([&](const MessageRecord& m) {
            questions.push_back(m);
            return answer;
        });
        messages_.clear();
        memo::ForgetNoteDbCheck(path_);
        host_->SSTab1->setCurrentIndex(0);
        host_->SSTab1->setCurrentIndex(MemoTab::kMemoTab);
        host_->SSTab1->setCurrentIndex(0);
        host_->SSTab1->setCurrentIndex(MemoTab::kMemoTab);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !questions.empty(); }, 5000));
        QTest::qWait(50);
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions.front().title, QStringLiteral("提示"));
        EXPECT_TRUE(questions.front().text.contains(QStringLiteral("备忘录数据库已损坏")));
        EXPECT_TRUE(questions.front().text.contains(QDir::toNativeSeparators(path_)));
        EXPECT_EQ(host_->ListView1->topLevelItemCount(), 296);
        // A memo added after "否" is refused, with the reason, and nothing is written; after the
        // repair it is added to the new file.
        const auto add = [&] {
            messages_.clear();
            addnotefrm* editor = addnotefrm::Show();
            editor->txttitle->setText(QStringLiteral("新的一条"));
            QTest::mouseClick(editor->cmdadd, Qt::LeftButton);
        };
        if (!answer) {
            EXPECT_TRUE(messages_.empty());
            add();
            ASSERT_EQ(messages_.size(), 1u);
            EXPECT_TRUE(messages_.front().text.contains(QStringLiteral("必须先修复")))
                << messages_.front().text.toStdString();
            QFile file(path_);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_TRUE(file.readAll() == damaged);
        } else {
            ASSERT_EQ(messages_.size(), 1u);
            EXPECT_TRUE(messages_.front().text.startsWith(
                QStringLiteral("备忘录数据库已修复，保存了 296 条备忘录。")))
                << messages_.front().text.toStdString();
            EXPECT_EQ(notefiles::RowCount(path_), 296);
            EXPECT_EQ(host_->ListView1->topLevelItemCount(), 296);
            add();
            ASSERT_EQ(messages_.size(), 1u);
            EXPECT_EQ(messages_.front().text, QStringLiteral("备忘录添加成功！"));
            EXPECT_EQ(notefiles::RowCount(path_), 297);
        }
    }
}

// A memo book whose first kilobyte is damaged (nothing can be repaired) beside a daily copy of
// its 300 memos: the first question offers the copy, naming it and both counts; "是" restores
// it, "否" leads to the repair question, which names the copy too.
TEST_F(MemoViews, ABackupThatKeepsMoreIsOfferedBeforeTheRepair) {
    std::vector<std::pair<QString, QString>> memos;
    for (int i = 1; i <= 300; ++i)
        memos.push_back({QStringLiteral("第%1条").arg(i), QStringLiteral("内容")});
    InsertRaw(path_, memos);
    const QString backup = path_ + QStringLiteral(".bak-20261210");
    ASSERT_TRUE(QFile::copy(path_, backup));
    QByteArray damaged;
    {
        QFile file(path_);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        damaged = file.readAll();
        damaged.replace(0, 1024, QByteArray(1024, 'Z'));
    }
    const QString offer =
        QStringLiteral("备忘录数据库已损坏：\n%1\n\n"
                       "修复只能保存 0 条备忘录，而最新的可用备份（2026-12-10 的 "
                       "note.db.bak-20261210）中有 300 条。\n\n"
                       "现在用这个备份恢复吗？恢复后，损坏的文件改名为 note.db.damaged-日期-时间 "
                       "保留在旁边；备份之后添加或更改的备忘录不在备份中，但仍留在损坏的文件里。\n"
                       "选“否”则可以改为修复。")
            .arg(QDir::toNativeSeparators(path_));
    const QString repairQuestion =
        QStringLiteral(
            "备忘录数据库已损坏：\n%1\n\n"
            "最新的可用备份是 2026-12-10 的 note.db.bak-20261210，其中有 300 条备忘录。\n\n"
            "现在修复吗？修复时，所有还能读出的备忘录（0 条）都会复制到一个新的 note.db "
            "中，损坏的文件改名为 note.db.damaged-日期-时间 保留在旁边。\n"
            "选“否”则文件保持原样：列表只显示还能读出的备忘录，修复之前不能添加、修改或删除备忘录，"
            "下次启动时会再次询问。")
            .arg(QDir::toNativeSeparators(path_));

    struct Case {
        const char* what;
        std::vector<bool> answers;
        QStringList asked;
        QString told; // the start of the box after it; empty: none
        int memos;    // in note.db afterwards; -1: the damaged file is still there
    } cases[] = {
        {"restored",
         {true},
         {offer},
         QStringLiteral("备忘录数据库已从备份恢复，现有 300 条备忘录。"),
         300},
        {"repaired",
         {false, true},
         {offer, repairQuestion},
         QStringLiteral("备忘录数据库已修复，保存了 0 条备忘录。"),
         0},
        {"left as it is", {false, false}, {offer, repairQuestion}, QString(), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile file(path_);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write(damaged), damaged.size());
        }
        std::vector<MessageRecord> questions;
        SetQuestionSink([&](const MessageRecord& m) {
            questions.push_back(m);
            return c.answers.at(std::min(questions.size(), c.answers.size()) - 1);
        });
        messages_.clear();
        memo::ForgetNoteDbCheck(path_);
        host_->SSTab1->setCurrentIndex(0);
        host_->SSTab1->setCurrentIndex(MemoTab::kMemoTab);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return qsizetype(questions.size()) == c.asked.size(); }, 5000));
        QTest::qWait(50);
        QStringList asked;
        for (const MessageRecord& m : questions)
            asked << m.text;
        EXPECT_EQ(asked.join(u"\n----\n").toStdString(), c.asked.join(u"\n----\n").toStdString());
        // The list, which can read nothing, may say so in a box of its own; the outcome of the
        // answers is the last box.
        const QStringList told = messageTexts();
        const auto outcome = std::find_if(told.begin(), told.end(), [](const QString& text) {
            return text.startsWith(QStringLiteral("备忘录数据库已"));
        });
        if (c.told.isEmpty()) {
            EXPECT_EQ(outcome, told.end()) << told.join(u'|').toStdString();
        } else {
            ASSERT_EQ(outcome, told.end() - 1) << told.join(u'|').toStdString();
            EXPECT_TRUE(outcome->startsWith(c.told)) << outcome->toStdString();
        }
        if (c.memos < 0) {
            QFile file(path_);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_TRUE(file.readAll() == damaged);
        } else {
            EXPECT_EQ(notefiles::RowCount(path_), c.memos);
            EXPECT_EQ(host_->ListView1->topLevelItemCount(), std::min(c.memos, 300));
        }
        for (const QString& name :
             QDir(dir_.path()).entryList({QStringLiteral("note.db.damaged-*")}))
            QFile::remove(dir_.filePath(name));
    }
}

// The first time the program asks for its memo book, what killed runs left beside it goes: a
// repair's new file and a daily copy's journal of processes that no longer run.
TEST_F(MemoViews, TheFirstUseOfTheMemoBookClearsWhatKilledRunsLeft) {
    const QStringList left = {QStringLiteral("note.db.repair-2147483632"),
                              QStringLiteral("note.db.bak-20261210.new-2147483632-journal")};
    for (const QString& name : left) {
        QFile file(dir_.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(memo::NoteDbPath(), path_);
    EXPECT_EQ(QDir(dir_.path()).entryList({QStringLiteral("note.db*")}, QDir::Files),
              QStringList{QStringLiteral("note.db")});
}

// Today's hint on a memo book that turns out damaged: the user is asked about the repair, and not
// told a second time by an error box of the hint.
TEST_F(MemoViews, TodaysHintLeavesADamagedBookToTheRepairQuestion) {
    ASSERT_TRUE(QFile::resize(path_, 0));
    std::vector<MessageRecord> questions;
    SetQuestionSink([&](const MessageRecord& m) {
        questions.push_back(m);
        return false;
    });
    memo::ForgetNoteDbCheck(path_);
    host_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host_.get()));
    host_->tab.TodayNote();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !questions.empty(); }, 5000));
    EXPECT_TRUE(questions.front().text.contains(QStringLiteral("备忘录数据库已损坏")));
    EXPECT_TRUE(messages_.empty()) << messages_.front().text.toStdString();
}
