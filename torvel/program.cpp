#include "program.h"

#include "dbuspower.h"
#include "form1.h"
#include "instanceguard.h"
#include "notifier.h"
#include "tray.h"

#ifdef Q_OS_WIN
#include "power_win.h"
#endif

#include <QApplication>
#include <QDBusConnection>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace torvel {

namespace {

#ifdef Q_OS_WIN
class WindowsPowerActions : public PowerActions {
public:
    void EnableShutdownPrivilege() override { win::EnableShutdownPrivilege(); }
    void ShutdownNow() override { win::ShutdownNow(); }
    void RestartNow() override { win::RestartNow(); }
    void LogoffNow() override { win::LogoffNow(); }
};
#else
QDBusConnection SystemBus() {
    const QString address = qEnvironmentVariable("TORVEL_SYSTEM_BUS_ADDRESS");
    if (!address.isEmpty())
        return QDBusConnection::connectToBus(address, QStringLiteral("torvel-system"));
    // Under the test runner the machine's system bus is never used: a login service there
    // would really end the session.
    if (qEnvironmentVariableIsSet("VANTOR_TEST"))
        return QDBusConnection(QStringLiteral("torvel-no-system-bus"));
    return QDBusConnection::systemBus();
}

// The chain is made on the first action, so that starting the window connects to no bus.
class LinuxPowerActions : public PowerActions {
public:
    void ShutdownNow() override { Chain().ShutdownNow(); }
    void RestartNow() override { Chain().RestartNow(); }
    void LogoffNow() override { Chain().LogoffNow(); }

private:
    PowerChain& Chain() {
        if (!chain_) {
            chain_ = std::make_unique<PowerChain>(
                LinuxPowerProviders(QDBusConnection::sessionBus(), SystemBus(),
                                    qEnvironmentVariable("XDG_SESSION_ID")));
        }
        return *chain_;
    }
    std::unique_ptr<PowerChain> chain_;
};
#endif

std::unique_ptr<PowerActions> MakePowerActions() {
#ifdef Q_OS_WIN
    return std::make_unique<WindowsPowerActions>();
#else
    return std::make_unique<LinuxPowerActions>();
#endif
}

// Ends the program once the window has been painted for the first time.
class QuitAfterFirstPaint : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !done_) {
            done_ = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool done_ = false;
};

} // namespace

int RunProgram(QApplication& app) {
    QApplication::setApplicationName(QStringLiteral("torvel"));
    QApplication::setQuitOnLastWindowClosed(true);
    // Chinese text in a Simplified Chinese face where 宋体 is not installed.
    QFont font = QApplication::font();
    font.setFamilies(
        {QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("Noto Sans CJK SC")});
    font.setPointSize(9);
    QApplication::setFont(font);

    clocks::SystemClock clock;
    instanceguard::InstanceGuard instance(QStringLiteral("torvel"));
    std::unique_ptr<PowerActions> power = MakePowerActions();
    SystemTrayIcon tray;
    DesktopNotifier notifier([] { return QDBusConnection::sessionBus(); });

    Form1 form({power.get(), &tray, &notifier, &clock, &instance});
    // A failed start-up step is skipped; only a second instance stops the program.
    if (!form.Form_Load())
        return 0;

    QuitAfterFirstPaint quitter;
    if (qEnvironmentVariable("TORVEL_QUIT_AFTER_SHOW") == QLatin1String("1"))
        form.installEventFilter(&quitter);
    form.show();
    return app.exec();
}

} // namespace torvel
