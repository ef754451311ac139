#include "hookengine.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace vantor;

namespace {

// A plain widget that writes its own handling of each event into a log.
class LoggingWidget : public QWidget {
public:
    explicit LoggingWidget(std::vector<std::string>* log) : log_(log) {}

protected:
    bool event(QEvent* e) override {
        if (const auto m = MessageFromEvent(this, e)) {
            log_->push_back("own " + std::to_string(m->uMsg));
            seen.push_back(*m);
        }
        return QWidget::event(e);
    }

public:
    std::vector<WindowMessage> seen; // what the window's own handling received

private:
    std::vector<std::string>* log_;
};

struct Call {
    bool before;
    QWidget* window;
    std::int32_t uMsg, wParam, lParam;
};

class Recorder : public HookClient {
public:
    explicit Recorder(std::vector<std::string>* log) : log_(log) {}
    void zSubclass_Proc(bool bBefore, bool& bHandled, std::int32_t& lReturn, QWidget*& lhWnd,
                        std::int32_t& uMsg, std::int32_t& wParam, std::int32_t& lParam) override {
        calls.push_back({bBefore, lhWnd, uMsg, wParam, lParam});
        log_->push_back(std::string(bBefore ? "before " : "after ") + std::to_string(uMsg));
        if (bBefore && handleBefore) {
            bHandled = true;
            lReturn = result;
        }
        if (bBefore && rewrite)
            rewrite(lhWnd, uMsg, wParam, lParam);
        if (onCall)
            onCall();
    }
    std::vector<Call> calls;
    bool handleBefore = false;
    std::int32_t result = 0;
    std::function<void()> onCall;
    // A before-call that changes the message on its way to the window.
    std::function<void(QWidget*&, std::int32_t&, std::int32_t&, std::int32_t&)> rewrite;

private:
    std::vector<std::string>* log_;
};

class HookEngineTest : public ::testing::Test {
protected:
    std::vector<std::string> log;
    Recorder owner{&log};
    HookEngine engine{owner};
    LoggingWidget widget{&log};

    std::int32_t Press(int x, int y) {
        return SendWindowMessage(&widget, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(x, y));
    }
};

using Log = std::vector<std::string>;

TEST_F(HookEngineTest, BothCallsSurroundTheWindowsOwnHandling) {
    EXPECT_EQ(engine.HookWindow(&widget), 0);
    engine.AddHookMessage(&widget, WM_LBUTTONDOWN, kHookBoth);
    Press(7, 9);
    EXPECT_EQ(log, (Log{"before 513", "own 513", "after 513"}));
    ASSERT_EQ(owner.calls.size(), 2u);
    for (const Call& c : owner.calls) {
        EXPECT_EQ(c.window, &widget);
        EXPECT_EQ(c.wParam, MK_LBUTTON);
        EXPECT_EQ(LOWORD(std::uint32_t(c.lParam)), 7);
        EXPECT_EQ(HIWORD(std::uint32_t(c.lParam)), 9);
    }
    EXPECT_TRUE(owner.calls[0].before);
    EXPECT_FALSE(owner.calls[1].before);

    // Messages that were not registered pass untouched.
    log.clear();
    SendWindowMessage(&widget, WM_RBUTTONDOWN, MK_RBUTTON, 0);
    EXPECT_EQ(log, (Log{"own 516"}));
}

TEST_F(HookEngineTest, HandledBeforeCallReturnsItsResultAndSkipsTheRest) {
    engine.HookWindow(&widget);
    engine.AddHookMessage(&widget, WM_LBUTTONDOWN, kHookBoth);
    owner.handleBefore = true;
    owner.result = 42;
    EXPECT_EQ(Press(1, 1), 42);
    EXPECT_EQ(log, (Log{"before 513"}));
}

TEST_F(HookEngineTest, RealInputIsRouted) {
    engine.HookWindow(&widget);
    engine.AddHookMessage(&widget, WM_LBUTTONDOWN, kHookBefore);
    engine.AddHookMessage(&widget, WM_LBUTTONUP, kHookAfter);
    widget.resize(100, 100);
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 40));
    EXPECT_EQ(log, (Log{"before 513", "own 513", "own 514", "after 514"}));
    ASSERT_FALSE(owner.calls.empty());
    EXPECT_EQ(owner.calls[0].wParam, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(owner.calls[0].lParam, MAKELONG(30, 40));
}

TEST_F(HookEngineTest, RegisteringTwiceKeepsOneEntryAndRemovalFreesTheSlot) {
    const int index = engine.HookWindow(&widget);
    engine.AddHookMessage(&widget, WM_PAINT, kHookBefore);
    engine.AddHookMessage(&widget, WM_PAINT, kHookBefore);
    engine.AddHookMessage(&widget, WM_SIZE, kHookBefore);
    const HookEntry& e = engine.Entry(index);
    EXPECT_EQ(e.beforeCount, 2);
    EXPECT_EQ(e.beforeTable, (std::vector<std::int32_t>{WM_PAINT, WM_SIZE}));
    EXPECT_EQ(e.afterCount, 0);

    engine.RemoveHookMessage(&widget, WM_PAINT, kHookBefore);
    EXPECT_EQ(e.beforeCount, 2) << "the slot stays for reuse";
    EXPECT_EQ(e.beforeTable, (std::vector<std::int32_t>{0, WM_SIZE}));
    engine.AddHookMessage(&widget, WM_MOUSEMOVE, kHookBefore);
    EXPECT_EQ(e.beforeTable, (std::vector<std::int32_t>{WM_MOUSEMOVE, WM_SIZE}));
    // Re-adding a message held in a later slot does not fill an earlier free one with it.
    engine.RemoveHookMessage(&widget, WM_MOUSEMOVE, kHookBefore);
    engine.AddHookMessage(&widget, WM_SIZE, kHookBefore);
    EXPECT_EQ(e.beforeTable, (std::vector<std::int32_t>{0, WM_SIZE}));

    // A removed message no longer reaches the owner.
    engine.AddHookMessage(&widget, WM_LBUTTONDOWN, kHookBoth);
    engine.RemoveHookMessage(&widget, WM_LBUTTONDOWN, kHookBoth);
    Press(1, 1);
    EXPECT_EQ(log, (Log{"own 513"}));
}

TEST_F(HookEngineTest, EveryMessage) {
    widget.resize(50, 50);
    widget.setMouseTracking(true); // moves without a button come only with tracking on
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    engine.HookWindow(&widget);
    engine.AddHookMessage(&widget, kAllMessages, kHookBefore);
    engine.AddHookMessage(&widget, WM_PAINT, kHookBefore); // stays "every message"
    EXPECT_EQ(engine.Entry(0).beforeCount, -1);
    std::vector<std::int32_t> seen;
    for (const MessageRoute& r : MessageTable()) {
        owner.calls.clear();
        SendWindowMessage(&widget, r.message, 0, MAKELONG(3, 4));
        std::vector<std::int32_t> got;
        for (const Call& c : owner.calls)
            got.push_back(c.uMsg);
        EXPECT_NE(std::find(got.begin(), got.end(), r.message), got.end())
            << "message " << r.message;
    }
    engine.RemoveHookMessage(&widget, kAllMessages, kHookBefore);
    EXPECT_EQ(engine.Entry(0).beforeCount, 0);
    owner.calls.clear();
    Press(1, 1);
    EXPECT_TRUE(owner.calls.empty());
}

TEST_F(HookEngineTest, AfterRemovingEveryMessageOnlyNewRegistrationsAreRouted) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> before; // registered, then all removed with -1
        std::int32_t added;
    };
    const Case cases[] = {
        {"a message that was not there", {WM_LBUTTONDOWN, WM_RBUTTONDOWN}, WM_MBUTTONDOWN},
        {"a message that was there", {WM_LBUTTONDOWN, WM_RBUTTONDOWN}, WM_RBUTTONDOWN},
        {"after a freed slot", {WM_LBUTTONDOWN, WM_RBUTTONDOWN}, WM_LBUTTONDOWN},
        {"after every message", {kAllMessages}, WM_RBUTTONDOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HookEngine engine(owner);
        LoggingWidget window(&log);
        const int index = engine.HookWindow(&window);
        for (std::int32_t message : c.before)
            engine.AddHookMessage(&window, message, kHookBoth);
        if (c.before.size() > 1)
            engine.RemoveHookMessage(&window, c.before[0], kHookBoth); // leaves a free slot
        engine.RemoveHookMessage(&window, kAllMessages, kHookBoth);
        engine.AddHookMessage(&window, c.added, kHookBefore);

        const HookEntry& e = engine.Entry(index);
        EXPECT_EQ(e.beforeCount, 1);
        EXPECT_EQ(e.beforeTable, std::vector<std::int32_t>{c.added});
        EXPECT_EQ(e.afterCount, 0);
        owner.calls.clear();
        for (std::int32_t message : {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN})
            SendWindowMessage(&window, message, 0, MAKELONG(1, 1));
        ASSERT_EQ(owner.calls.size(), 1u);
        EXPECT_EQ(owner.calls[0].uMsg, c.added);
        EXPECT_TRUE(owner.calls[0].before);
    }
}

TEST_F(HookEngineTest, ArgumentsChangedBeforeAreWhatTheWindowAndTheAfterCallGet) {
    LoggingWidget other(&log);
    struct Case {
        const char* name;
        std::function<void(QWidget*&, std::int32_t&, std::int32_t&, std::int32_t&)> rewrite;
        QWidget* receiver;
        WindowMessage received;
    };
    const Case cases[] = {
        {"position",
         [](QWidget*&, std::int32_t&, std::int32_t&, std::int32_t& l) { l = MAKELONG(-5, 40); },
         &widget,
         {WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(-5, 40)}},
        {"key state",
         [](QWidget*&, std::int32_t&, std::int32_t& w, std::int32_t&) {
             w = MK_LBUTTON | MK_CONTROL;
         },
         &widget,
         {WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELONG(7, 9)}},
        {"message",
         [](QWidget*&, std::int32_t& m, std::int32_t& w, std::int32_t&) {
             m = WM_RBUTTONDOWN;
             w = MK_RBUTTON;
         },
         &widget,
         {WM_RBUTTONDOWN, MK_RBUTTON, MAKELONG(7, 9)}},
        {"window",
         [&other](QWidget*& h, std::int32_t&, std::int32_t&, std::int32_t&) { h = &other; },
         &other,
         {WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(7, 9)}},
    };
    engine.HookWindow(&widget);
    engine.AddHookMessage(&widget, WM_LBUTTONDOWN, kHookBefore);
    engine.AddHookMessage(&widget, kAllMessages, kHookAfter);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        widget.seen.clear();
        other.seen.clear();
        owner.calls.clear();
        owner.rewrite = c.rewrite;
        Press(7, 9);
        auto* receiver = static_cast<LoggingWidget*>(c.receiver);
        ASSERT_EQ(receiver->seen.size(), 1u);
        EXPECT_EQ(receiver->seen[0].uMsg, c.received.uMsg);
        EXPECT_EQ(receiver->seen[0].wParam, c.received.wParam);
        EXPECT_EQ(receiver->seen[0].lParam, c.received.lParam);
        EXPECT_EQ(widget.seen.size() + other.seen.size(), 1u) << "delivered once";
        ASSERT_EQ(owner.calls.size(), 2u);
        EXPECT_FALSE(owner.calls[1].before);
        EXPECT_EQ(owner.calls[1].window, c.receiver);
        EXPECT_EQ(owner.calls[1].uMsg, c.received.uMsg);
        EXPECT_EQ(owner.calls[1].wParam, c.received.wParam);
        EXPECT_EQ(owner.calls[1].lParam, c.received.lParam);
    }
}

TEST_F(HookEngineTest, UnhookingRestoresNormalHandling) {
    engine.HookWindow(&widget);
    engine.AddHookMessage(&widget, WM_LBUTTONDOWN, kHookBefore);
    owner.handleBefore = true;
    Press(1, 1);
    EXPECT_EQ(log, (Log{"before 513"}));

    engine.UnhookWindow(&widget);
    log.clear();
    Press(1, 1);
    EXPECT_EQ(log, (Log{"own 513"}));
    EXPECT_EQ(engine.FindHookEntry(&widget, false), -1);
    EXPECT_EQ(engine.FindHookEntry(nullptr, true), 0);
    EXPECT_EQ(engine.Entry(0).beforeCount, 0);
    EXPECT_TRUE(engine.Entry(0).beforeTable.empty());
}

TEST_F(HookEngineTest, EntriesAreReusedFromTheHighestFreeIndex) {
    QWidget a, b, c, d;
    EXPECT_EQ(engine.HookWindow(&a), 0);
    EXPECT_EQ(engine.HookWindow(&b), 1);
    EXPECT_EQ(engine.HookWindow(&c), 2);
    EXPECT_EQ(engine.HookWindow(&b), 1) << "a hooked window keeps its entry";
    EXPECT_EQ(engine.HookWindow(nullptr), -1);
    engine.UnhookWindow(&a);
    engine.UnhookWindow(&b);
    EXPECT_EQ(engine.FindHookEntry(nullptr, true), 1);
    EXPECT_EQ(engine.HookWindow(&d), 1);
    EXPECT_EQ(engine.FindHookEntry(&d, false), 1);
    EXPECT_EQ(engine.EntryCount(), 3);
    engine.UnhookAll();
    for (int i = 0; i < engine.EntryCount(); ++i)
        EXPECT_EQ(engine.Entry(i).window, nullptr);
}

TEST_F(HookEngineTest, DestroyedWindowFreesItsEntry) {
    auto* w = new QWidget;
    engine.HookWindow(w);
    engine.AddHookMessage(w, WM_SIZE, kHookAfter);
    delete w;
    EXPECT_EQ(engine.FindHookEntry(nullptr, true), 0);
    EXPECT_EQ(engine.Entry(0).afterCount, 0);
}

TEST_F(HookEngineTest, UnhookingFromInsideTheCallbackIsSafe) {
    engine.HookWindow(&widget);
    engine.AddHookMessage(&widget, WM_LBUTTONDOWN, kHookBoth);
    owner.onCall = [this] { engine.UnhookWindow(&widget); };
    Press(1, 1);
    EXPECT_EQ(log, (Log{"before 513", "own 513"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    log.clear();
    Press(1, 1);
    EXPECT_EQ(log, (Log{"own 513"}));
}

TEST(WordTest, LowAndHighWordsAreSigned) {
    struct Case {
        std::uint32_t value;
        int low, high;
    };
    const Case cases[] = {{0x0000FFFFu, -1, 0},
                          {0xFFFF0000u, 0, -1},
                          {0x00050007u, 7, 5},
                          {0x7FFF8000u, -32768, 32767}};
    for (const auto& c : cases) {
        EXPECT_EQ(LOWORD(c.value), c.low) << std::hex << c.value;
        EXPECT_EQ(HIWORD(c.value), c.high) << std::hex << c.value;
        EXPECT_EQ(std::uint32_t(MAKELONG(c.low, c.high)), c.value);
    }
}

} // namespace
