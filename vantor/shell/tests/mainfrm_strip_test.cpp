#include "csstab.h"
#include "mainfrm.h"
#include "mdc.h"
#include "shell.h"

#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <set>

using vantor::mainfrm;

namespace {

QRgb Pixel(const QImage& image, int x, int y) {
    return image.pixel(x, y) | 0xFF000000u;
}

std::set<QRgb> Column(const QImage& skin, int x) {
    std::set<QRgb> colours;
    for (int y = 0; y < skin.height(); ++y)
        colours.insert(Pixel(skin, x, y));
    return colours;
}

// The main window's tab strip: drawn from the skin, 80 × 34 tabs, reacting to the pointer.
TEST(MainWindowStrip, SkinnedStripOnSSTab1) {
    vantor::Shell shell;
    mainfrm* w = shell.ShowMain();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    ASSERT_NE(w->SkinDC, nullptr);
    ASSERT_NE(w->c_SSTab, nullptr);
    EXPECT_EQ(w->SkinDC->image.size(), QSize(10, 24));
    EXPECT_EQ(w->c_SSTab->hWnd(), w->SSTab1);
    EXPECT_EQ(w->c_SSTab->TabWidth(), 80);
    EXPECT_EQ(w->c_SSTab->TabHeight(), 34);
    ASSERT_EQ(w->SSTab1->currentIndex(), 0);

    const QImage& skin = w->SkinDC->image;
    // The strip as it stands after each step (a change is drawn when next painted or asked for).
    const auto frame = [w] { return w->c_SSTab->FrameDC()->image; };
    EXPECT_EQ(Pixel(frame(), 0, 20), Pixel(skin, 7, 12)) << "selected tab's border";
    EXPECT_EQ(Pixel(frame(), 40, 1), Pixel(skin, 8, 1)) << "green accent";
    EXPECT_EQ(Pixel(frame(), 500, 33), Pixel(skin, 0, 23)) << "strip's bottom line";
    EXPECT_EQ(Pixel(frame(), 500, 0), Pixel(skin, 0, 0));
    EXPECT_EQ(Pixel(frame(), 500, 40), qRgb(251, 252, 249));
    EXPECT_TRUE(Column(skin, 2).count(Pixel(frame(), 200, 30)));

    // The pointer over the third tab gives it the hovered look.
    QTabBar* bar = w->SSTab1->tabBar();
    vantor::SendWindowMessage(bar, vantor::WM_MOUSEMOVE, 0, vantor::MAKELONG(200, 10));
    EXPECT_EQ(w->c_SSTab->HoverIndex(), 2);
    EXPECT_TRUE(Column(skin, 5).count(Pixel(frame(), 200, 30)));

    // A left press selects, even on the row just below the tabs.
    const QPoint below(100, 34);
    QWidget* target = w->SSTab1->childAt(below);
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(w->SSTab1, below));
    EXPECT_EQ(w->SSTab1->currentIndex(), 1);
    EXPECT_EQ(Pixel(frame(), 80, 20), Pixel(skin, 7, 12));

    // The wheel over the tabs leaves the current tab alone.
    for (int delta : {-120, 120}) {
        const QPoint over(250, 15);
        QWheelEvent wheel(QPointF(over), QPointF(bar->mapToGlobal(over)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(bar, &wheel);
        EXPECT_EQ(w->SSTab1->currentIndex(), 1);
    }
    w->close();
}

} // namespace
