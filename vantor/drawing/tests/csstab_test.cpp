#include "csstab.h"
#include "tabskin.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <memory>

using namespace vantor;

namespace {

// A skin whose columns are told apart by colour: column c is Col(c) from top to bottom, except
// the strip column's last row (the bottom line) and the selected tab's accent rows 1 and 2.
QRgb Col(int c) {
    return qRgb(20 + 20 * c, 60, 100 + c);
}
const QRgb kBottomLine = qRgb(1, 2, 3);
const QRgb kAccent1 = qRgb(0, 200, 0);
const QRgb kAccent2 = qRgb(0, 150, 0);

MDC::SurfacePtr ColumnSkin() {
    auto skin = MDC::NewSurface(10, 24);
    for (int c = 0; c < 10; ++c)
        for (int y = 0; y < 24; ++y)
            skin->image.setPixel(c, y, Col(c));
    skin->image.setPixel(0, 23, kBottomLine);
    skin->image.setPixel(8, 1, kAccent1);
    skin->image.setPixel(8, 2, kAccent2);
    return skin;
}

// The main window's tab control in small: six tabs of 80 × 34 pixels over pages that draw
// nothing of their own, and a text box outside it to hold the focus.
class StripTest : public ::testing::Test {
public:
    void SetUp() override {
        window.resize(560, 360);
        tabs = new QTabWidget(&window);
        tabs->setGeometry(0, 0, 537, 313);
        tabs->setStyleSheet(QStringLiteral("QTabWidget::pane { border: 0; top: 0; }"
                                           "QTabBar::tab { height: 34px; width: 80px; }"));
        for (const char* caption :
             {"日历查询", "天气查询", "火车查询", "备忘录", "网址导航", "杀毒软件"})
            tabs->addTab(new QWidget, QString::fromUtf8(caption));
        elsewhere = new QLineEdit(&window);
        elsewhere->setGeometry(0, 320, 100, 24);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

        strip = std::make_unique<CSSTab>();
        QObject::connect(strip.get(), &CSSTab::DrawBackGround,
                         [this](MDC::Surface* hDC, int w, int h) {
                             tabskin::DrawBackGround(hDC, w, h, skin.get(), strip->TabHeight());
                         });
        QObject::connect(strip.get(), &CSSTab::DrawTab,
                         [this](MDC::Surface* hDC, int i, int state, int l, int t, int w, int h) {
                             tabskin::DrawTab(hDC, i, state, l, t, w, h, tabs->currentIndex(),
                                              tabs->tabText(i), skin.get());
                         });
        strip->setTabWidth(80);
        strip->setTabHeight(34);
        ASSERT_EQ(strip->Attach(tabs), 1);
    }

    // The window of the control under p (in the control's coordinates) and p in its own.
    std::pair<QWidget*, QPoint> Under(QPoint p) {
        QWidget* w = tabs->childAt(p);
        if (!w)
            w = tabs;
        return {w, w->mapFrom(tabs, p)};
    }
    void Move(QPoint p) {
        auto [w, local] = Under(p);
        SendWindowMessage(w, WM_MOUSEMOVE, 0, MAKELONG(local.x(), local.y()));
    }
    void Press(QPoint p, Qt::MouseButton button) {
        auto [w, local] = Under(p);
        QTest::mousePress(w, button, {}, local);
        QTest::mouseRelease(w, button, {}, local);
    }
    QRgb Frame(int x, int y) const { return strip->FrameDC()->image.pixel(x, y) | 0xFF000000u; }

    MDC::SurfacePtr skin = ColumnSkin();
    QWidget window;
    QTabWidget* tabs = nullptr;
    QLineEdit* elsewhere = nullptr;
    std::unique_ptr<CSSTab> strip;
};

TEST_F(StripTest, AttachAndDetach) {
    EXPECT_EQ(strip->hWnd(), tabs);
    EXPECT_EQ(strip->Attach(tabs), 0) << "already attached";
    CSSTab other;
    EXPECT_EQ(other.Attach(nullptr), 0);
    EXPECT_EQ(other.hWnd(), nullptr);
    EXPECT_EQ(other.Detach(), 0);
    ASSERT_NE(strip->FrameDC(), nullptr);
    EXPECT_EQ(strip->FrameDC()->image.size(), tabs->size());

    EXPECT_EQ(strip->Detach(), 1);
    EXPECT_EQ(strip->Detach(), 0);
    EXPECT_EQ(strip->hWnd(), nullptr);
    EXPECT_EQ(strip->FrameDC(), nullptr);
    // The tab bar handles its own clicks again.
    tabs->setCurrentIndex(0);
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(3).center());
    EXPECT_EQ(tabs->currentIndex(), 3);
    // And it can be attached again.
    EXPECT_EQ(strip->Attach(tabs), 1);
}

TEST_F(StripTest, ClicksInTheStrip) {
    struct Case {
        const char* name;
        QPoint at;
        Qt::MouseButton button;
        int current;
        bool focus;
    };
    const Case cases[] = {
        {"a tab at the strip's height", {100, 34}, Qt::LeftButton, 1, true},
        {"one pixel lower", {100, 35}, Qt::LeftButton, 2, false},
        {"top-left corner", {1, 1}, Qt::LeftButton, 0, true},
        {"right of the last tab", {500, 10}, Qt::LeftButton, 2, true},
        {"right button", {100, 10}, Qt::RightButton, 2, false},
        {"middle button", {100, 10}, Qt::MiddleButton, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tabs->setCurrentIndex(2);
        elsewhere->setFocus();
        ASSERT_TRUE(elsewhere->hasFocus());
        EXPECT_FALSE(strip->Focus());
        Press(c.at, c.button);
        EXPECT_EQ(tabs->currentIndex(), c.current);
        EXPECT_EQ(strip->Focus(), c.focus);
        EXPECT_EQ(elsewhere->hasFocus(), !c.focus);
    }
}

// Tabs change only on a press: the wheel over the strip used to step through them.
TEST_F(StripTest, TheWheelOverTheStripChangesNoTab) {
    struct Case {
        const char* name;
        QPoint at;
        int delta;
    };
    const Case cases[] = {
        {"over a tab, away", {100, 10}, 120},
        {"over a tab, towards", {100, 10}, -120},
        {"over the last tab", {440, 20}, -360},
        {"right of the last tab", {500, 10}, -120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tabs->setCurrentIndex(2);
        auto [w, local] = Under(c.at);
        QWheelEvent wheel(QPointF(local), QPointF(w->mapToGlobal(local)), QPoint(),
                          QPoint(0, c.delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(w, &wheel);
        EXPECT_EQ(tabs->currentIndex(), 2);
    }
    // Detached, the control is as it was: the wheel is the tab bar's again.
    strip->Detach();
    QTabBar* bar = tabs->tabBar();
    QWheelEvent wheel(QPointF(100, 10), QPointF(bar->mapToGlobal(QPoint(100, 10))), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &wheel);
    EXPECT_NE(tabs->currentIndex(), 2);
}

TEST_F(StripTest, HoverFollowsThePointer) {
    struct Step {
        const char* name;
        std::function<void(StripTest*)> act;
        int hover;
    };
    const Step steps[] = {
        {"over tab 2",
         [](StripTest* t) {
             t->Move({170, 10});
         },
         2},
        {"over tab 3",
         [](StripTest* t) {
             t->Move({250, 20});
         },
         3},
        {"right of the last tab",
         [](StripTest* t) {
             t->Move({500, 10});
         },
         -1},
        {"back over tab 1",
         [](StripTest* t) {
             t->Move({100, 10});
         },
         1},
        {"leaving the bar",
         [](StripTest* t) { SendWindowMessage(t->tabs->tabBar(), WM_MOUSELEAVE, 0, 0); }, -1},
        {"over tab 0",
         [](StripTest* t) {
             t->Move({5, 5});
         },
         0},
        {"below the strip",
         [](StripTest* t) { SendWindowMessage(t->tabs, WM_MOUSEMOVE, 0, MAKELONG(5, 35)); }, -1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.act(this);
        EXPECT_EQ(strip->HoverIndex(), s.hover);
        for (int i = 1; i < 6; ++i) // fill of each unselected tab, below its caption
            EXPECT_EQ(Frame(i * 80 + 40, 30), Col(i == s.hover ? 5 : 2)) << "tab " << i;
    }
}

TEST_F(StripTest, TabsAreDrawnFromTheirSkinColumns) {
    struct Probe {
        int x, y;
        QRgb colour;
    };
    struct Case {
        const char* name;
        int selected;
        int hover; // tab under the mouse
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"first tab selected, third hovered",
         0,
         2,
         {{0, 20, Col(7)},
          {79, 20, Col(9)},
          {3, 30, Col(8)},
          {40, 0, Col(8)},
          {40, 1, kAccent1},
          {40, 2, kAccent2},
          {80, 20, Col(2)},
          {158, 30, Col(2)},
          {159, 20, Col(3)},
          {160, 30, Col(5)},
          {239, 20, Col(6)},
          {400, 30, Col(2)},
          {479, 20, Col(3)}}},
        {"fourth tab selected, second hovered",
         3,
         1,
         {{0, 20, Col(1)},
          {40, 30, Col(2)},
          {80, 20, Col(4)},
          {100, 30, Col(5)},
          {159, 30, Col(5)},
          {240, 20, Col(7)},
          {319, 20, Col(9)},
          {399, 20, Col(3)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tabs->setCurrentIndex(c.selected);
        Move({c.hover * 80 + 40, 10});
        for (const auto& p : c.probes)
            EXPECT_EQ(Frame(p.x, p.y), p.colour) << "at " << p.x << "," << p.y;
        // The strip right of the tabs and the control below it.
        EXPECT_EQ(Frame(500, 0), Col(0));
        EXPECT_EQ(Frame(536, 32), Col(0));
        EXPECT_EQ(Frame(500, 33), kBottomLine);
        EXPECT_EQ(Frame(500, 34), MDC::ToPixel(tabskin::kControlBack));
        EXPECT_EQ(Frame(10, 300), MDC::ToPixel(tabskin::kControlBack));
    }
}

TEST_F(StripTest, PaintingShowsThePreparedPicture) {
    Move({170, 10});
    const QImage shown = tabs->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), strip->FrameDC()->image.size());
    EXPECT_EQ(shown, strip->FrameDC()->image);
}

TEST_F(StripTest, TabSizeChangesRedraw) {
    tabs->setCurrentIndex(0);
    strip->setTabHeight(20);
    EXPECT_EQ(Frame(500, 19), kBottomLine);
    EXPECT_EQ(Frame(500, 25), MDC::ToPixel(tabskin::kControlBack));
    EXPECT_EQ(Frame(100, 19), Col(2));
    EXPECT_EQ(Frame(100, 25), MDC::ToPixel(tabskin::kControlBack));
    strip->setTabWidth(120);
    EXPECT_EQ(Frame(100, 15), Col(8)) << "the selected first tab now reaches x = 119";
}

TEST_F(StripTest, ResizingRebuildsTheSurfaces) {
    tabs->resize(400, 200);
    ASSERT_NE(strip->FrameDC(), nullptr);
    EXPECT_EQ(strip->FrameDC()->image.size(), QSize(400, 200));
    EXPECT_EQ(Frame(399, 33), Col(3)) << "tab 4 reaches the right edge";
}

// Counts the paint events of a window; installed after the strip's hook, it sees them first.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

TEST_F(StripTest, StateChangesRepaintTheTabBar) {
    PaintCounter bar;
    tabs->tabBar()->installEventFilter(&bar);
    elsewhere->setFocus();
    QApplication::processEvents();
    struct Step {
        const char* name;
        std::function<void(StripTest*)> act;
    };
    const Step steps[] = {
        {"focus", [](StripTest* t) { t->tabs->setFocus(); }},
        {"hover",
         [](StripTest* t) {
             t->Move({170, 10});
         }},
        {"hover off",
         [](StripTest* t) {
             t->Move({500, 10});
         }},
        {"tab change", [](StripTest* t) { t->tabs->setCurrentIndex(4); }},
        {"focus lost", [](StripTest* t) { t->elsewhere->setFocus(); }},
        {"tab width", [](StripTest* t) { t->strip->setTabWidth(60); }},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        const int before = bar.paints;
        s.act(this);
        QApplication::processEvents();
        EXPECT_GT(bar.paints, before);
    }
}

TEST(StripSizeTest, TabSizesAreAtLeastThree) {
    struct Case {
        int value, stored;
    };
    const Case cases[] = {{0, 3}, {2, 3}, {-5, 3}, {3, 3}, {90, 90}};
    for (const auto& c : cases) {
        CSSTab strip;
        strip.setTabWidth(c.value);
        strip.setTabHeight(c.value);
        EXPECT_EQ(strip.TabWidth(), c.stored) << c.value;
        EXPECT_EQ(strip.TabHeight(), c.stored) << c.value;
    }
    CSSTab fresh;
    EXPECT_EQ(fresh.TabWidth(), 70);
    EXPECT_EQ(fresh.TabHeight(), 20);
    EXPECT_EQ(fresh.HoverIndex(), -1);
    EXPECT_FALSE(fresh.Focus());
}

TEST(StripLifetimeTest, ControlDestroyedFirst) {
    auto* tabs = new QTabWidget;
    tabs->addTab(new QWidget, QStringLiteral("a"));
    tabs->resize(200, 100);
    CSSTab strip;
    ASSERT_EQ(strip.Attach(tabs), 1);
    delete tabs;
    EXPECT_EQ(strip.hWnd(), nullptr);
    EXPECT_EQ(strip.Detach(), 1);
}

} // namespace
