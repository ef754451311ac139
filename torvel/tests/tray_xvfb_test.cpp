#include "fakeclock.h"
#include "form1.h"
#include "tray.h"

#include <QProcess>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

class NoPower : public torvel::PowerActions {
public:
    void ShutdownNow() override {}
    void RestartNow() override {}
    void LogoffNow() override {}
};

// Under a real X server with a notification area (trayer when none runs yet): the window hides
// into a real tray icon, and a left click on that icon brings it back and removes the icon.
TEST(TrayOnX, HideToARealTrayAndClickBack) {
    QProcess trayer;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        trayer.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "pixel",
                                "--width", "64", "--height", "32", "--SetDockType", "true"});
        if (!trayer.waitForStarted(5000))
            GTEST_SKIP() << "trayer is not installed";
    }
    const bool available =
        QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10'000);
    if (!available) {
        trayer.kill();
        trayer.waitForFinished();
        GTEST_SKIP() << "no notification area on this display";
    }

    torvel::testing::FakeClock clock(QDateTime::currentDateTime());
    NoPower power;
    torvel::SystemTrayIcon tray;
    auto form = std::make_unique<torvel::Form1>(
        torvel::Form1::Services{&power, &tray, nullptr, &clock, nullptr});
    ASSERT_TRUE(form->Form_Load());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));

    QTest::mouseClick(form->cmdhide, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(tray.Shown());

    // The icon's place on screen, once the notification area has embedded it.
    QSystemTrayIcon* icon = tray.findChild<QSystemTrayIcon*>();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->toolTip(), "定时关机未启动");
    ASSERT_TRUE(QTest::qWaitFor([&] { return icon->geometry().isValid(); }, 10'000));
    QTest::qWait(500); // let the notification area settle its own place on screen first
    const QPoint centre = icon->geometry().center();
    const int clicked = QProcess::execute("xdotool", {"mousemove", QString::number(centre.x()),
                                                      QString::number(centre.y()), "click", "1"});
    if (clicked != 0) {
        GTEST_SKIP() << "xdotool is not installed";
    } else {
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->isVisible(); }, 10'000));
        EXPECT_FALSE(tray.Shown());
        EXPECT_FALSE(form->isMinimized());
    }

    form->close();
    form.reset();
    if (trayer.state() != QProcess::NotRunning) {
        trayer.terminate();
        if (!trayer.waitForFinished(3000))
            trayer.kill();
    }
}

} // namespace
