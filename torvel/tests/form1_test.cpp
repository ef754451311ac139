#include "clock.h"
#include "dbuspower.h"
#include "form1.h"
#include "messages.h"
#include "privatebus.h"

#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLockFile>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <vector>

using clocks::FakeClock;
using torvel::Form1;
using torvel::MessageIcon;
using torvel::MessageRecord;
using torvel::PowerAction;

namespace {

class FakePower : public torvel::PowerActions {
public:
    void ShutdownNow() override { done.push_back(PowerAction::Shutdown); }
    void RestartNow() override { done.push_back(PowerAction::Restart); }
    void LogoffNow() override { done.push_back(PowerAction::Logoff); }
    std::vector<PowerAction> done;
};

class StubTray : public torvel::TrayIcon {
public:
    bool available = true;
    bool shown = false;
    QStringList tips;
    int removes = 0;
    bool Available() const override { return available; }
    void Add(const QIcon& icon, const QString& tip) override {
        EXPECT_FALSE(icon.isNull());
        tips << tip;
        shown = true;
    }
    void Remove() override {
        ++removes;
        shown = false;
    }
    bool Shown() const override { return shown; }
    void ClickLeft() { emit LeftButtonUp(); }
    void ClickRight() { emit RightButtonUp(); }
};

class FakeNotifier : public torvel::Notifier {
public:
    void Notify(const QString& summary, const QString& body) override {
        seen << summary + "|" + body;
    }
    QStringList seen;
};

class Form1Test : public ::testing::Test {
protected:
    Form1Test() {
        torvel::SetMessageSink([this](const MessageRecord& r) { messages.push_back(r); });
    }
    ~Form1Test() override { torvel::SetMessageSink({}); }

    std::unique_ptr<Form1> Load() {
        auto form =
            std::make_unique<Form1>(Form1::Services{&power, &tray, &notifier, &clock, nullptr});
        EXPECT_TRUE(form->Form_Load());
        return form;
    }

    // Picks the mode and types the clock time and the delay, as a user would.
    static void Enter(Form1& form, bool delayMode, const QString& hour, const QString& minute,
                      const QString& delayHours, const QString& delayMinutes) {
        QTest::mouseClick(delayMode ? form.Option2 : form.Option1, Qt::LeftButton);
        form.comboh->setEditText(hour);
        form.combom->setEditText(minute);
        form.comboh1->setEditText(delayHours);
        form.combom1->setEditText(delayMinutes);
    }

    FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(7, 5, 40))};
    FakePower power;
    StubTray tray;
    FakeNotifier notifier;
    std::vector<MessageRecord> messages;
};

QStringList Items(QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

QStringList Numbers(int last) {
    QStringList n;
    for (int i = 0; i <= last; ++i)
        n << QString::number(i);
    return n;
}

TEST_F(Form1Test, WindowControlsAndDefaults) {
    auto form = Load();
    EXPECT_EQ(form->windowTitle(), "Vantor — 定时关机程序");
    EXPECT_EQ(form->size(), QSize(370, 242));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form->windowIcon().isNull());
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE((form->geometry().center() - centre).manhattanLength(), 2);

    struct Control {
        const char* name;
        QString text;
        QRect place; // pixels
    };
    const Control controls[] = {
        {"Frame2", "设置", {8, 8, 353, 185}},
        {"Label9", "动 作", {40, 27, 41, 17}},
        {"comboaction", "定时关机", {88, 24, 169, 22}},
        {"Option1", "定时", {32, 76, 49, 25}},
        {"comboh", "7", {88, 80, 57, 20}},
        {"Label10", "点", {160, 80, 17, 17}},
        {"combom", "5", {184, 80, 73, 20}},
        {"Label11", "分", {264, 80, 17, 17}},
        {"Option2", "延迟", {32, 116, 49, 25}},
        {"comboh1", "0", {88, 120, 57, 20}},
        {"Label12", "小时", {152, 120, 25, 17}},
        {"combom1", "5", {184, 120, 73, 20}},
        {"Label13", "分钟", {264, 120, 33, 17}},
        {"Label1", "", {40, 152, 281, 25}},
        {"cmdactive", "激活定时", {8, 200, 81, 25}},
        {"cmdnoactive", "取消定时", {96, 200, 81, 25}},
        {"cmdhide", "隐 藏", {192, 200, 81, 25}},
        {"cmdexit", "退 出", {280, 200, 81, 25}},
    };
    for (const Control& c : controls) {
        auto* widget = form->findChild<QWidget*>(c.name);
        ASSERT_NE(widget, nullptr) << c.name;
        EXPECT_EQ(widget->geometry(), c.place) << c.name;
        QString text;
        if (auto* box = qobject_cast<QGroupBox*>(widget))
            text = box->title();
        else if (auto* label = qobject_cast<QLabel*>(widget))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            text = button->text();
        else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            text = combo->currentText();
            EXPECT_TRUE(combo->isEditable()) << c.name;
        }
        EXPECT_EQ(text, c.text) << c.name;
    }
    EXPECT_EQ(form->Label9->palette().color(QPalette::WindowText), QColor(Qt::blue));
    EXPECT_EQ(form->Label1->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(form->Label1->alignment(), Qt::AlignCenter);
    EXPECT_EQ(form->Label1->font().pointSizeF(), 12);
    EXPECT_EQ(form->comboaction->font().pointSizeF(), 10.5);

    EXPECT_EQ(Items(form->comboaction), torvel::ActionTexts());
    EXPECT_EQ(form->comboaction->currentIndex(), 0);
    EXPECT_EQ(Items(form->comboh), Numbers(23));
    EXPECT_EQ(Items(form->comboh1), Numbers(24));
    EXPECT_EQ(Items(form->combom), Numbers(59));
    EXPECT_EQ(Items(form->combom1), Numbers(59));

    EXPECT_TRUE(form->Option1->isChecked());
    EXPECT_TRUE(form->comboh->isEnabled() && form->combom->isEnabled());
    EXPECT_FALSE(form->comboh1->isEnabled() || form->combom1->isEnabled());
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_EQ(form->Timer1->interval(), 60'000);
    EXPECT_TRUE(form->cmdactive->isEnabled());

    // Tab order follows the tab indexes: the buttons first, then the settings.
    const QList<QWidget*> order = {form->cmdnoactive, form->cmdactive, form->cmdhide,
                                   form->cmdexit,     form->Option1,   form->comboaction,
                                   form->Option2,     form->comboh,    form->combom,
                                   form->comboh1,     form->combom1};
    for (qsizetype i = 1; i < order.size(); ++i) {
        QWidget* next = order[i - 1]->nextInFocusChain();
        // Skip what Tab never stops at: labels, the frame, the combos' own line edits.
        while (next && (!(next->focusPolicy() & Qt::TabFocus) ||
                        qobject_cast<QComboBox*>(next->parentWidget())))
            next = next->nextInFocusChain();
        EXPECT_EQ(next, order[i]) << qPrintable(order[i - 1]->objectName());
    }
}

TEST_F(Form1Test, OptionsSwitchTheEnabledFields) {
    auto form = Load();
    QTest::mouseClick(form->Option2, Qt::LeftButton);
    EXPECT_TRUE(form->Option2->isChecked());
    EXPECT_TRUE(form->comboh1->isEnabled() && form->combom1->isEnabled());
    EXPECT_FALSE(form->comboh->isEnabled() || form->combom->isEnabled());
    QTest::mouseClick(form->Option1, Qt::LeftButton);
    EXPECT_TRUE(form->comboh->isEnabled() && form->combom->isEnabled());
    EXPECT_FALSE(form->comboh1->isEnabled() || form->combom1->isEnabled());
}

TEST_F(Form1Test, ActivationStatusAndImmediateActions) {
    struct Case {
        const char* name;
        bool delayMode;
        QString hour, minute, delayHours, delayMinutes, action;
        QString status;
        std::vector<PowerAction> immediate;
    };
    const Case cases[] = {
        {"clock", false, "7", "5", "0", "5", "定时关机", "07:05将执行定时关机操作！", {}},
        {"delay", true, "7", "5", "0", "5", "定时重启", "5分钟后将执行定时重启操作！", {}},
        {"delay hours", true, "7", "5", "2", "30", "定时注销", "150分钟后将执行定时注销操作！", {}},
        {"typed action", true, "7", "5", "0", "5", "睡觉", "5分钟后将执行睡觉操作！", {}},
        {"shut down now",
         false,
         "23",
         "0",
         "0",
         "5",
         "立即关机",
         "23:00将执行立即关机操作！",
         {PowerAction::Shutdown}},
        {"restart now",
         true,
         "23",
         "0",
         "0",
         "5",
         "立即重启",
         "5分钟后将执行立即重启操作！",
         {PowerAction::Restart}},
        {"log off now",
         true,
         "23",
         "0",
         "0",
         "0",
         "立即注销",
         "0分钟后将执行立即注销操作！",
         {PowerAction::Logoff}},
    };
    for (const Case& c : cases) {
        power.done.clear();
        auto form = Load();
        Enter(*form, c.delayMode, c.hour, c.minute, c.delayHours, c.delayMinutes);
        form->comboaction->setEditText(c.action);
        QTest::mouseClick(form->cmdactive, Qt::LeftButton);
        EXPECT_EQ(form->Label1->text(), c.status) << c.name;
        EXPECT_FALSE(form->cmdactive->isEnabled()) << c.name;
        EXPECT_EQ(power.done, c.immediate) << c.name;
        EXPECT_TRUE(form->Timer1->isActive()) << c.name;
        EXPECT_TRUE(messages.empty()) << c.name;
    }
}

TEST_F(Form1Test, DefaultDelayFiresOnFifthTickWithTheActionSelectedThen) {
    auto form = Load();
    QTest::mouseClick(form->Option2, Qt::LeftButton);
    QTest::qWait(300);
    QTest::mouseClick(form->cmdactive, Qt::LeftButton);
    EXPECT_EQ(form->Label1->text(), "5分钟后将执行定时关机操作！");
    // The minute starts again at the click: five ticks are five minutes from now.
    EXPECT_GT(form->Timer1->remainingTime(), 59'800);
    for (int tick = 1; tick <= 4; ++tick) {
        clock.Advance(60'000);
        form->Timer1_Timer();
    }
    EXPECT_TRUE(power.done.empty());
    form->comboaction->setCurrentIndex(1); // 定时重启, while armed
    clock.Advance(60'000);
    form->Timer1_Timer();
    EXPECT_EQ(power.done, std::vector<PowerAction>{PowerAction::Restart});
    // Counted down to the end; it still names the action as activated.
    EXPECT_EQ(form->Label1->text(), "0分钟后将执行定时关机操作！");
    EXPECT_FALSE(form->cmdactive->isEnabled()); // still armed
}

TEST_F(Form1Test, CancelStopsTheTimerAndActivationStartsAgain) {
    auto form = Load();
    QTest::mouseClick(form->Option2, Qt::LeftButton);
    QTest::mouseClick(form->cmdactive, Qt::LeftButton);
    for (int i = 0; i < 3; ++i)
        form->Timer1_Timer();
    QTest::mouseClick(form->cmdnoactive, Qt::LeftButton);
    EXPECT_EQ(form->Label1->text(), "定时已取消！");
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_TRUE(form->cmdactive->isEnabled());
    EXPECT_EQ(form->Scheduler().MinuteTicks(), 0);

    QTest::mouseClick(form->cmdactive, Qt::LeftButton);
    EXPECT_TRUE(form->Timer1->isActive());
    for (int i = 0; i < 4; ++i)
        form->Timer1_Timer();
    EXPECT_TRUE(power.done.empty());
    form->Timer1_Timer();
    EXPECT_EQ(power.done, std::vector<PowerAction>{PowerAction::Shutdown});
}

TEST_F(Form1Test, TargetsThatCanNeverFireAreRefusedWithAMessage) {
    struct Case {
        const char* name;
        bool delayMode;
        QString hour, minute, delayHours, delayMinutes;
    };
    const Case cases[] = {
        {"hour 25", false, "25", "0", "0", "5"},
        {"minute letters", false, "7", "ab", "0", "5"},
        {"no delay", true, "7", "5", "0", "0"},
        {"delay beyond 16 bits", true, "7", "5", "600", "0"},
        {"hours and minutes that add up to no number", true, "7", "5", "1e999", "-1e999"},
    };
    for (const Case& c : cases) {
        messages.clear();
        auto form = Load();
        Enter(*form, c.delayMode, c.hour, c.minute, c.delayHours, c.delayMinutes);
        QTest::mouseClick(form->cmdactive, Qt::LeftButton);
        ASSERT_EQ(messages.size(), 1u) << c.name;
        EXPECT_EQ(messages[0].title, "信息");
        EXPECT_EQ(messages[0].icon, MessageIcon::Exclamation);
        EXPECT_EQ(messages[0].text.startsWith(QStringLiteral("延迟时间无效")), c.delayMode)
            << c.name;
        EXPECT_TRUE(form->cmdactive->isEnabled()) << c.name;
        EXPECT_TRUE(form->Label1->text().isEmpty()) << c.name;
        EXPECT_EQ(form->Scheduler().TimerMode(), 0) << c.name;
        // the typed text is still there to correct
        EXPECT_EQ(c.delayMode ? form->comboh1->currentText() : form->comboh->currentText(),
                  c.delayMode ? c.delayHours : c.hour);
    }
}

TEST_F(Form1Test, WarnsFiveAndOneMinuteBeforeATimedAction) {
    auto form = Load();
    QTest::mouseClick(form->Option2, Qt::LeftButton);
    form->combom1->setEditText("12");
    form->comboaction->setCurrentIndex(1);
    QTest::mouseClick(form->cmdactive, Qt::LeftButton); // 07:05:40, due 07:17:40
    for (int tick = 1; tick <= 12; ++tick) {
        clock.Advance(60'000);
        form->Timer1_Timer();
    }
    EXPECT_EQ(
        notifier.seen,
        QStringList(
            {"定时关机|5分钟后（07:17）将重启。如需取消，请在定时关机程序中点击“取消定时”。",
             "定时关机|1分钟后（07:17）将重启。如需取消，请在定时关机程序中点击“取消定时”。"}));
    EXPECT_EQ(power.done, std::vector<PowerAction>{PowerAction::Restart});

    notifier.seen.clear();
    auto now = Load();
    now->comboaction->setCurrentIndex(3);
    QTest::mouseClick(now->cmdactive, Qt::LeftButton);
    EXPECT_TRUE(notifier.seen.isEmpty()); // nothing to warn of before an immediate action
}

TEST_F(Form1Test, TheStatusLineCountsDownTheMinutesOfADelay) {
    struct Case {
        const char* name;
        bool delayMode;
        QString delayMinutes;
        QString action;
        QStringList afterTicks; // Label1 after each tick
    };
    const Case cases[] = {
        {"delay",
         true,
         "3",
         "定时关机",
         {"2分钟后将执行定时关机操作！", "1分钟后将执行定时关机操作！",
          "0分钟后将执行定时关机操作！", "0分钟后将执行定时关机操作！"}},
        {"typed action", true, "2", "睡觉", {"1分钟后将执行睡觉操作！", "0分钟后将执行睡觉操作！"}},
        // A clock time does not count: the target stays as activated.
        {"clock time",
         false,
         "3",
         "定时重启",
         {"07:09将执行定时重启操作！", "07:09将执行定时重启操作！"}},
        // An immediate action has been carried out: nothing left to count.
        {"immediate",
         true,
         "3",
         "立即关机",
         {"3分钟后将执行立即关机操作！", "3分钟后将执行立即关机操作！"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto form = Load();
        Enter(*form, c.delayMode, "7", "9", "0", c.delayMinutes);
        form->comboaction->setEditText(c.action);
        QTest::mouseClick(form->cmdactive, Qt::LeftButton);
        for (const QString& expected : c.afterTicks) {
            clock.Advance(60'000);
            form->Timer1_Timer();
            EXPECT_EQ(form->Label1->text(), expected);
        }
    }

    // Cancelled, the line says so and stays so.
    auto form = Load();
    Enter(*form, true, "7", "9", "0", "3");
    QTest::mouseClick(form->cmdactive, Qt::LeftButton);
    form->Timer1_Timer();
    QTest::mouseClick(form->cmdnoactive, Qt::LeftButton);
    form->Timer1_Timer();
    EXPECT_EQ(form->Label1->text(), "定时已取消！");
}

TEST_F(Form1Test, LeavingWithAPendingActionAsksFirst) {
    QList<MessageRecord> questions;
    bool answer = false;
    torvel::SetQuestionSink([&](const MessageRecord& q) {
        questions << q;
        return answer;
    });
    enum class State { Idle, Armed, Cancelled, Immediate, Fired };
    struct Case {
        const char* name;
        State state;
        bool viaButton; // "退 出", else the window's close box
        bool yes;
        bool asked;
        bool closed;
    };
    const Case cases[] = {
        {"idle", State::Idle, true, false, false, true},
        {"armed, 否, button", State::Armed, true, false, true, false},
        {"armed, 否, close box", State::Armed, false, false, true, false},
        {"armed, 是, button", State::Armed, true, true, true, true},
        {"armed, 是, close box", State::Armed, false, true, true, true},
        {"cancelled", State::Cancelled, true, false, false, true},
        {"immediate action done", State::Immediate, true, false, false, true},
        {"timed action done", State::Fired, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        questions.clear();
        power.done.clear();
        answer = c.yes;
        auto form = Load();
        form->show();
        Enter(*form, true, "7", "9", "0", "1");
        if (c.state == State::Immediate)
            form->comboaction->setCurrentIndex(4);
        if (c.state != State::Idle)
            QTest::mouseClick(form->cmdactive, Qt::LeftButton);
        if (c.state == State::Cancelled)
            QTest::mouseClick(form->cmdnoactive, Qt::LeftButton);
        if (c.state == State::Fired) {
            form->Timer1_Timer();
            ASSERT_EQ(power.done.size(), 1u);
        }

        if (c.viaButton)
            QTest::mouseClick(form->cmdexit, Qt::LeftButton);
        else
            form->close();

        if (c.asked) {
            ASSERT_EQ(questions.size(), 1);
            EXPECT_EQ(questions[0].title, "信息");
            EXPECT_EQ(questions[0].text, "定时任务尚未执行，退出将取消定时。确定要退出吗？");
        } else {
            EXPECT_TRUE(questions.isEmpty());
        }
        EXPECT_EQ(form->isVisible(), !c.closed);
        if (!c.closed) {
            // Still armed as before.
            EXPECT_FALSE(form->cmdactive->isEnabled());
            EXPECT_TRUE(form->Timer1->isActive());
            EXPECT_EQ(form->Label1->text(), "1分钟后将执行定时关机操作！");
        }
    }
    torvel::SetQuestionSink({});
}

// A second start brings the running window forward, from the tray too, and ends quietly.
TEST_F(Form1Test, SecondStartBringsTheRunningWindowForward) {
    QTemporaryDir dir;
    // The running program's listener answers from a thread of its own, so that the second start
    // may wait for it on this one, as it would in a process of its own.
    QThread elsewhere;
    elsewhere.start();
    auto* first = new instanceguard::InstanceGuard("torvel", dir.path());
    first->moveToThread(&elsewhere);
    bool claimed = false;
    QMetaObject::invokeMethod(
        first, [&] { claimed = first->Claim(); }, Qt::BlockingQueuedConnection);
    ASSERT_TRUE(claimed);
    Form1 running({&power, &tray, &notifier, &clock, first});
    ASSERT_TRUE(running.Form_Load());

    for (bool inTray : {true, false}) {
        SCOPED_TRACE(inTray ? "in the tray" : "minimised");
        running.show();
        if (inTray) {
            QTest::mouseClick(running.cmdhide, Qt::LeftButton);
            ASSERT_FALSE(running.isVisible());
            ASSERT_TRUE(tray.shown);
        } else {
            tray.available = false; // minimising then keeps it in the task bar
            running.showMinimized();
            ASSERT_TRUE(running.isMinimized());
        }

        instanceguard::InstanceGuard second("torvel", dir.path());
        Form1 later({&power, &tray, &notifier, &clock, &second});
        EXPECT_FALSE(later.Form_Load());
        EXPECT_TRUE(messages.empty()) << "no box when the running one came forward";
        EXPECT_FALSE(later.Timer1->isActive());
        QTRY_VERIFY(running.isVisible() && !running.isMinimized());
        EXPECT_FALSE(tray.shown);
    }

    QMetaObject::invokeMethod(
        first, [&] { delete first; }, Qt::BlockingQueuedConnection);
    elsewhere.quit();
    elsewhere.wait();
}

// Where the running program cannot be reached (it holds the lock but does not answer), the second
// start says that it runs already, and ends.
TEST_F(Form1Test, SecondStartThatReachesNobodyIsToldAndEnds) {
    QTemporaryDir dir;
    QLockFile held(dir.filePath("torvel.lock"));
    ASSERT_TRUE(held.tryLock(0));

    instanceguard::InstanceGuard second("torvel", dir.path());
    Form1 form({&power, &tray, &notifier, &clock, &second});
    EXPECT_FALSE(form.Form_Load());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "信息");
    EXPECT_EQ(messages[0].text, "请检查，定时关机已经运行！");
    EXPECT_EQ(messages[0].icon, MessageIcon::Exclamation);
    EXPECT_FALSE(form.Timer1->isActive());
    EXPECT_TRUE(held.isLocked());
}

TEST_F(Form1Test, HideToTrayAndBack) {
    auto form = Load();
    form->show();
    QTest::mouseClick(form->cmdhide, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(tray.shown);
    EXPECT_EQ(tray.tips.last(), "定时关机未启动");

    tray.ClickRight(); // only brings forward; the window stays hidden
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(tray.shown);

    tray.ClickLeft();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isMinimized());
    EXPECT_FALSE(tray.shown);

    // Armed: the tip says so, fixed when hiding.
    QTest::mouseClick(form->cmdactive, Qt::LeftButton);
    QTest::mouseClick(form->cmdhide, Qt::LeftButton);
    EXPECT_EQ(tray.tips.last(), "定时关机已启动");
    tray.ClickLeft();
    QTest::mouseClick(form->cmdnoactive, Qt::LeftButton);
    QTest::mouseClick(form->cmdhide, Qt::LeftButton);
    EXPECT_EQ(tray.tips.last(), "定时关机未启动");
    tray.ClickLeft();

    // Minimising hides to the tray as well; the icon brings it back in normal state.
    form->showMinimized();
    QTRY_VERIFY(!form->isVisible());
    EXPECT_TRUE(tray.shown);
    tray.ClickLeft();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isMinimized());
}

TEST_F(Form1Test, ClosingRemovesTheIcon) {
    auto form = Load();
    form->show();
    QTest::mouseClick(form->cmdhide, Qt::LeftButton);
    ASSERT_TRUE(tray.shown);
    tray.ClickLeft();
    const int removes = tray.removes;
    form->close(); // the close box, with no icon shown: the delete still happens
    EXPECT_GT(tray.removes, removes);

    auto other = Load();
    other->show();
    QTest::mouseClick(other->cmdhide, Qt::LeftButton);
    ASSERT_TRUE(tray.shown);
    QTest::mouseClick(other->cmdexit, Qt::LeftButton);
    EXPECT_FALSE(tray.shown);
    EXPECT_FALSE(other->isVisible());
}

TEST_F(Form1Test, WithoutATrayHidingKeepsTheWindowInTheTaskBar) {
    tray.available = false;
    auto form = Load();
    form->show();
    QTest::mouseClick(form->cmdhide, Qt::LeftButton);
    QTRY_VERIFY(form->isMinimized());
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(tray.shown);
    EXPECT_TRUE(tray.tips.isEmpty());

    form->showNormal();
    form->showMinimized();
    QTest::qWait(50);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->isMinimized());
    EXPECT_FALSE(tray.shown);
}

// The whole way from the window to the login service, on private buses with a mock logind and a
// mock notification service: nothing here reaches the machine's own buses.
TEST(Form1Wiring, DelayedShutdownReachesTheLoginServiceAfterWarning) {
    testsupport::PrivateBus session;
    testsupport::PrivateBus system;
    ASSERT_TRUE(session.Started() && system.Started());
    QDBusConnection sessionHost = session.Connect();
    QDBusConnection systemHost = system.Connect();
    testsupport::MockService logind(systemHost, "org.freedesktop.login1",
                                    "/org/freedesktop/login1");
    logind.SetAnswer("CanPowerOff", {QStringLiteral("yes"), {}});
    testsupport::MockService notifications(sessionHost, "org.freedesktop.Notifications",
                                           "/org/freedesktop/Notifications");
    notifications.SetAnswer("Notify", {QVariant::fromValue(uint(7)), {}});
    ASSERT_TRUE(logind.Registered() && notifications.Registered());

    QDBusConnection sessionClient = session.Connect();
    torvel::PowerChain chain(
        torvel::LinuxPowerProviders(sessionClient, system.Connect(), QStringLiteral("3")));
    torvel::DesktopNotifier notifier([&] { return sessionClient; });
    FakeClock clock(QDateTime(QDate(2026, 3, 2), QTime(21, 0)));
    StubTray tray;
    Form1 form({&chain, &tray, &notifier, &clock, nullptr});
    ASSERT_TRUE(form.Form_Load());
    QTest::mouseClick(form.Option2, Qt::LeftButton);
    form.combom1->setEditText("2");
    QTest::mouseClick(form.cmdactive, Qt::LeftButton);

    QSignalSpy finished(&chain, &torvel::PowerChain::Finished);
    form.Timer1_Timer();
    QTRY_COMPARE_WITH_TIMEOUT(notifications.Arguments("Notify").size(), 1, 5000);
    EXPECT_TRUE(logind.Calls().isEmpty());
    form.Timer1_Timer();
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(logind.Calls(), QStringList({"CanPowerOff()", "PowerOff(b) true"}));
}

} // namespace
