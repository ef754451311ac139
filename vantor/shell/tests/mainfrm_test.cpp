#include "appdir.h"
#include "clocktext.h"
#include "fonts.h"
#include "mainfrm.h"
#include "messages.h"
#include "shell.h"
#include "webbrowser.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using vantor::mainfrm;

namespace {

// A shell whose message boxes are recorded instead of shown.
struct ShellFixture : testing::Test {
    vantor::Shell shell;
    QList<vantor::MessageRecord> messages;

    void SetUp() override {
        vantor::UseChineseFonts(); // as the program does
        vantor::SetMessageSink([this](const vantor::MessageRecord& m) { messages.append(m); });
    }
    void TearDown() override { vantor::SetMessageSink({}); }

    mainfrm* open() {
        mainfrm* w = shell.ShowMain();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        return w;
    }
};

TEST_F(ShellFixture, StartUpFillsTheWindow) {
    mainfrm* w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Vantor v3.2美化版"));
    EXPECT_EQ(w->centralWidget()->size(), QSize(537, 356));
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(w->SSTab1->currentIndex(), 0);
    EXPECT_EQ(w->Label3->text(), QStringLiteral("今天是:"));
    EXPECT_TRUE(w->Label4->text().startsWith(vantor::DateText(QDate::currentDate()) + " ("));
    EXPECT_EQ(w->Label1->text(), vantor::WeekdayText(QDate::currentDate()));
    EXPECT_EQ(w->Label6->text().size(), 8);
    EXPECT_EQ(w->Label4->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(w->Label6->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_TRUE(w->Timer1->isActive());
    EXPECT_EQ(w->Timer1->interval(), 1000);

    QStringList captions;
    for (int i = 0; i < w->SSTab1->count(); ++i)
        captions << w->SSTab1->tabText(i);
    EXPECT_EQ(captions,
              QStringList({"日历查询", "天气查询", "火车查询", "备忘录", "网址导航", "杀毒软件"}));

    QStringList headers;
    for (int i = 0; i < w->ListView1->columnCount(); ++i) {
        headers << w->ListView1->headerItem()->text(i);
        EXPECT_EQ(w->ListView1->isColumnHidden(i), i >= 2) << i;
    }
    EXPECT_EQ(headers, QStringList({"日期", "主题", "内容", "提示", "序号"}));

    // The engine views are made when a page first needs them, not at start-up.
    for (auto* b : {w->web, w->web1, w->web2}) {
        EXPECT_TRUE(b->Silent());
        EXPECT_FALSE(b->HasView());
    }
}

struct ControlCase {
    const char* name;
    QRect rect; // in pixels, relative to the window's client area (tab pages included)
    const char* caption;
};

class ControlTable : public ShellFixture, public testing::WithParamInterface<ControlCase> {};

TEST_P(ControlTable, EachControlWhereTheWindowWasDesigned) {
    mainfrm* w = open();
    const ControlCase& c = GetParam();
    auto* control = w->findChild<QWidget*>(QString::fromLatin1(c.name));
    ASSERT_NE(control, nullptr) << c.name;
    const QRect rect(control->mapTo(w->centralWidget(), QPoint(0, 0)), control->size());
    // Tab pages may sit a pixel off the designed strip height, depending on the style.
    EXPECT_NEAR(rect.x(), c.rect.x(), 2) << c.name;
    EXPECT_NEAR(rect.y(), c.rect.y(), 2) << c.name;
    EXPECT_EQ(rect.size(), c.rect.size()) << c.name;
    if (*c.caption) {
        QString text;
        if (auto* l = qobject_cast<QLabel*>(control))
            text = l->text();
        else if (auto* b = qobject_cast<QPushButton*>(control))
            text = b->text();
        EXPECT_EQ(text, QString::fromUtf8(c.caption)) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, ControlTable,
    testing::Values(
        ControlCase{"SSTab1", {0, 0, 537, 313}, ""},
        ControlCase{"Label3", {16, 328, 49, 17}, "今天是:"},
        ControlCase{"cmdshutdown", {352, 320, 81, 25}, "定时关机"},
        ControlCase{"cmdend", {448, 320, 81, 25}, "退 出"},
        ControlCase{"date1", {8, 40, 521, 235}, ""}, ControlCase{"lbltip", {16, 280, 249, 17}, ""},
        ControlCase{"cmdCheckTime", {352, 280, 81, 25}, "网络校时"},
        ControlCase{"cmdaddnote1", {448, 280, 81, 25}, "添加备忘录"},
        ControlCase{"Combo1", {16, 64, 97, 20}, ""}, ControlCase{"List1", {16, 96, 97, 148}, ""},
        ControlCase{"web", {120, 64, 401, 177}, ""}, ControlCase{"Frame1", {56, 104, 441, 145}, ""},
        ControlCase{"Label7", {72, 160, 49, 17}, "出发站:"},
        ControlCase{"txtstart", {120, 155, 97, 22}, ""},
        ControlCase{"Label8", {248, 160, 49, 17}, "终点站:"},
        ControlCase{"txtstop", {296, 155, 113, 22}, ""},
        ControlCase{"Command1", {424, 152, 49, 25}, "查 询"},
        ControlCase{"lblhuochedingpiao", {72, 208, 145, 17}, ">>12306火车订票官方网站"},
        ControlCase{"ListView1", {8, 48, 273, 209}, ""},
        ControlCase{"txtshowinfo", {288, 48, 233, 209}, ""},
        ControlCase{"cmdaddnote", {48, 272, 73, 25}, "添 加"},
        ControlCase{"cmddelnote", {168, 272, 73, 25}, "删 除"},
        ControlCase{"web1", {8, 40, 521, 249}, ""}, ControlCase{"web2", {8, 40, 521, 265}, ""}));

TEST_F(ShellFixture, BottomLineShowsTheWholeTodayLine) {
    mainfrm* w = open();
    const auto textWidth = [](QLabel* l, const QString& text) {
        return l->fontMetrics().horizontalAdvance(text);
    };
    // Designed: today's line at x 64 (145 wide), the weekday at 208, the clock at 264. The
    // lunar texts need more room; nothing may be cut or overlap the shutdown button.
    EXPECT_EQ(w->Label4->x(), 64);
    EXPECT_GE(w->Label4->width(), std::max(145, textWidth(w->Label4, w->Label4->text())));
    EXPECT_GE(w->Label1->x(), std::max(208, w->Label4->geometry().right()));
    EXPECT_GE(w->Label1->width(), textWidth(w->Label1, w->Label1->text()));
    EXPECT_GE(w->Label6->x(), std::max(264, w->Label1->geometry().right()));
    EXPECT_GE(w->Label6->width(), textWidth(w->Label6, QStringLiteral("00:00:00")));
    EXPECT_LT(w->Label6->geometry().right(), w->cmdshutdown->x());
    for (QLabel* l : {w->Label4, w->Label1, w->Label6}) {
        EXPECT_EQ(l->y(), 328);
        EXPECT_EQ(l->height(), 17);
    }
}

TEST_F(ShellFixture, MenuBarEntries) {
    mainfrm* w = open();
    QStringList bar;
    for (QAction* a : w->menuBar()->actions())
        bar << a->text();
    EXPECT_EQ(bar, QStringList({"实用查询(&F)", "网络校时(&T)", "备忘录(&N)", "定时关机(&C)",
                                "程序设置(&S)", "帮助(&H)"}));
    const struct {
        const char* name;
        const char* caption;
    } entries[] = {{"mnurili", "日历查询"},      {"mnuweather", "天气查询"},
                   {"mnutrain", "火车时刻查询"}, {"mnucheckcar", "车辆违章查询"},
                   {"mnuholidays", "更新节假日数据"},
                   {"mnuaddnote", "添加备忘录"}, {"mnuseenote", "查看备忘录"},
                   {"mnuabout", "关于"},         {"mnudeclare", "声明"},
                   {"mnuupdate", "升级"}};
    for (const auto& e : entries) {
        auto* action = w->findChild<QAction*>(QString::fromLatin1(e.name));
        ASSERT_NE(action, nullptr) << e.name;
        EXPECT_EQ(action->text(), QString::fromUtf8(e.caption));
    }
}

TEST_F(ShellFixture, EveryVisitOfATabRunsItsAction) {
    mainfrm* w = open();
    w->activateWindow();
    for (int round = 0; round < 2; ++round) {
        // The memo list is rebuilt from nothing on every visit.
        new QTreeWidgetItem(w->ListView1, QStringList{"stale"});
        w->SSTab1->setCurrentIndex(mainfrm::MemoTab);
        EXPECT_EQ(w->ListView1->topLevelItemCount(), 0);

        w->SSTab1->setCurrentIndex(mainfrm::TrainTab);
        QTRY_VERIFY(w->txtstart->hasFocus());

        w->SSTab1->setCurrentIndex(mainfrm::CalendarTab);
    }
    // The menu commands are the same as clicking the tab.
    w->findChild<QAction*>("mnuseenote")->trigger();
    EXPECT_EQ(w->SSTab1->currentIndex(), mainfrm::MemoTab);
    w->findChild<QAction*>("mnutrain")->trigger();
    EXPECT_EQ(w->SSTab1->currentIndex(), mainfrm::TrainTab);
    w->findChild<QAction*>("mnuweather")->trigger();
    EXPECT_EQ(w->SSTab1->currentIndex(), mainfrm::WeatherTab);
}

TEST_F(ShellFixture, CompanionStartsOnceMoreForEveryClick) {
    QTemporaryDir dir;
    const QString marker = dir.filePath("started");
    QFile companion(dir.filePath("torvel"));
    ASSERT_TRUE(companion.open(QIODevice::WriteOnly));
    companion.write(QStringLiteral("#!/bin/sh\necho started >> '%1'\n").arg(marker).toUtf8());
    companion.close();
    companion.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    mainfrm* w = open();
    vantor::SetAppDirForTesting(dir.path());
    QTest::mouseClick(w->cmdshutdown, Qt::LeftButton);
    w->findChild<QAction*>("mnushutdown")->trigger();
    QTRY_COMPARE(QFile(marker).size(), qint64(2 * QByteArray("started\n").size()));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ShellFixture, MissingCompanionIsReported) {
    QTemporaryDir dir;
    mainfrm* w = open();
    vantor::SetAppDirForTesting(dir.path());
    QTest::mouseClick(w->cmdshutdown, Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(messages[0].icon, vantor::MessageIcon::Information);
    EXPECT_TRUE(messages[0].text.startsWith(
        QStringLiteral("程序不完整，请访问Pellmar下载最新版！\r\n网址：http")));
}

TEST_F(ShellFixture, MinimisingHandsOverToTheStripAndBack) {
    mainfrm* w = open();
    w->showMinimized();
    ASSERT_NE(shell.Float(), nullptr);
    EXPECT_TRUE(shell.Float()->isVisible());
    QTRY_VERIFY(!w->isVisible());

    shell.Float()->Form_DblClick();
    QTRY_VERIFY(shell.Float() == nullptr);
    EXPECT_EQ(shell.Main(), w); // the same window, not a new one
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isMinimized());
}

TEST_F(ShellFixture, ClosingLeavesTheStripAndReloadsTheWindowLater) {
    QPointer<mainfrm> w = open();
    w->SSTab1->setCurrentIndex(mainfrm::TrainTab);
    w->close();
    QTRY_VERIFY(w.isNull());
    ASSERT_NE(shell.Float(), nullptr);
    EXPECT_TRUE(shell.Float()->isVisible());

    shell.Float()->Label3_DblClick(); // back, on the memo tab
    QTRY_VERIFY(shell.Float() == nullptr);
    ASSERT_NE(shell.Main(), nullptr);
    EXPECT_TRUE(shell.Main()->isVisible());
    EXPECT_EQ(shell.Main()->SSTab1->currentIndex(), mainfrm::MemoTab);
}

TEST_F(ShellFixture, ExitEndsWithoutTheStrip) {
    mainfrm* w = open();
    QSignalSpy end(&shell, &vantor::Shell::endRequested);
    QTest::mouseClick(w->cmdend, Qt::LeftButton);
    EXPECT_EQ(end.size(), 1);
    EXPECT_EQ(shell.Float(), nullptr);
}

} // namespace
