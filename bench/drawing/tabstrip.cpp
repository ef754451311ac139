// Times the tab strip's work on the main window's tab control (537 × 313, six 80 × 34 tabs,
// the QQ2010 skin): the resize step (surfaces and background), the redraw after a hover change
// (six tabs drawn and the strip shown), and a paint of the whole control (one copy).
#include "csstab.h"
#include "hookengine.h"
#include "tabskin.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTabWidget>

#include <cstdio>
#include <cstdlib>

using namespace vantor;

namespace {

template <typename F> double MicrosecondsPer(int rounds, F&& f) {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i)
        f(i);
    return double(timer.nsecsElapsed()) / 1000.0 / rounds;
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QTabWidget tabs;
    tabs.resize(537, 313);
    tabs.setStyleSheet(QStringLiteral("QTabWidget::pane { border: 0; top: 0; }"
                                      "QTabBar::tab { height: 34px; width: 80px; }"));
    for (const char* caption :
         {"日历查询", "天气查询", "火车查询", "备忘录", "网址导航", "杀毒软件"})
        tabs.addTab(new QWidget, QString::fromUtf8(caption));
    tabs.show();

    auto skin = tabskin::LoadSkin();
    CSSTab strip;
    QObject::connect(&strip, &CSSTab::DrawBackGround, [&](MDC::Surface* hDC, int w, int h) {
        tabskin::DrawBackGround(hDC, w, h, skin.get(), strip.TabHeight());
    });
    QObject::connect(&strip, &CSSTab::DrawTab,
                     [&](MDC::Surface* hDC, int i, int state, int l, int t, int w, int h) {
                         tabskin::DrawTab(hDC, i, state, l, t, w, h, tabs.currentIndex(),
                                          tabs.tabText(i), skin.get());
                     });
    strip.setTabWidth(80);
    strip.setTabHeight(34);
    strip.Attach(&tabs);
    QApplication::processEvents();

    const int rounds = 500;
    const double resize = MicrosecondsPer(rounds, [&](int i) { tabs.resize(537 + (i & 1), 313); });
    tabs.resize(537, 313);
    QTabBar* bar = tabs.tabBar();
    const double hover = MicrosecondsPer(rounds, [&](int i) {
        SendWindowMessage(bar, WM_MOUSEMOVE, 0, MAKELONG(40 + 80 * (i % 6), 10));
        QApplication::processEvents(); // the scheduled paint of the strip
    });
    QPixmap target(tabs.size());
    const double paint = MicrosecondsPer(rounds, [&](int) { tabs.render(&target); });
    const double surfacesKiB = 2.0 * strip.FrameDC()->image.sizeInBytes() / 1024.0;

    std::printf("tab strip 537 x 313, six tabs, %d rounds each\n", rounds);
    std::printf("  resize step (surfaces + background + tabs): %8.1f us\n", resize);
    std::printf("  hover change (six tabs redrawn + shown):    %8.1f us\n", hover);
    std::printf("  paint of the control (one copy):            %8.1f us\n", paint);
    std::printf("  memory of BackDC + FrameDC:                 %8.1f KiB\n", surfacesKiB);
    return 0;
}
