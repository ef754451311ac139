#include "clock.h"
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

    clocks::FakeClock clock(QDateTime::currentDateTime());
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

    QSystemTrayIcon* icon = tray.findChild<QSystemTrayIcon*>();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->toolTip(), "定时关机未启动");

    // Click the icon's own window (the only one of this process still shown), wherever the
    // notification area has put it; a busy X server may need a second try while it embeds.
    const QString pid = QString::number(QCoreApplication::applicationPid());
    bool back = false;
    for (int attempt = 0; attempt < 10 && !back; ++attempt) {
        QProcess search;
        search.start("xdotool", {"search", "--onlyvisible", "--pid", pid});
        if (!search.waitForFinished(5000) && search.error() == QProcess::FailedToStart)
            GTEST_SKIP() << "xdotool is not installed";
        const QStringList windows =
            QString::fromLatin1(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        if (windows.size() == 1) {
            QProcess::execute("xdotool",
                              {"mousemove", "--window", windows[0], "8", "8", "click", "1"});
        }
        back = QTest::qWaitFor([&] { return form->isVisible(); }, 1000);
    }
    EXPECT_TRUE(back);
    EXPECT_FALSE(tray.Shown());
    EXPECT_FALSE(form->isMinimized());

    form->close();
    form.reset();
    if (trayer.state() != QProcess::NotRunning) {
        trayer.terminate();
        if (!trayer.waitForFinished(3000))
            trayer.kill();
    }
}

} // namespace
