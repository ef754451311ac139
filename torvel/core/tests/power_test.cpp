#include "dbuspower.h"
#include "notifier.h"
#include "privatebus.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using testsupport::MockService;
using testsupport::PrivateBus;
using torvel::DBusPowerService;
using torvel::PowerAction;

namespace {

// The methods the providers ask before acting; they are checked separately from the action.
const QStringList kChecks = {"CanShutdown", "CanRestart",  "canPowerOff", "canReboot",
                             "canLogout",   "CanPowerOff", "CanReboot"};

enum class Bus { Session, System };

struct MockSetup {
    DBusPowerService (*service)();
    Bus bus;
    QList<std::pair<QString, MockService::Answer>> answers;
};

struct ChainCase {
    const char* name;
    std::vector<MockSetup> mocks;
    PowerAction action;
    QString sessionId;
    // What each mock, in the order of `mocks`, was asked to do (checks left out).
    std::vector<QStringList> calls;
    QString acceptedBy; // empty when nothing could act
};

DBusPowerService Logind() {
    return torvel::Logind(QString());
}

MockService::Answer Value(QVariant v) {
    return {std::move(v), {}};
}
MockService::Answer Error() {
    return {{}, "org.freedesktop.DBus.Error.AccessDenied"};
}

void PrintTo(const ChainCase& c, std::ostream* os) {
    *os << c.name;
}

class PowerChainTable : public ::testing::TestWithParam<ChainCase> {
protected:
    PrivateBus session_;
    PrivateBus system_;
};

TEST_P(PowerChainTable, AsksTheFirstProviderThatCanAct) {
    const ChainCase& c = GetParam();
    ASSERT_TRUE(session_.Started() && system_.Started()) << "dbus-daemon did not start";
    QDBusConnection sessionClient = session_.Connect();
    QDBusConnection systemClient = system_.Connect();
    QDBusConnection sessionHost = session_.Connect();
    QDBusConnection systemHost = system_.Connect();
    ASSERT_TRUE(sessionClient.isConnected() && systemClient.isConnected());

    std::vector<std::unique_ptr<MockService>> mocks;
    for (const MockSetup& setup : c.mocks) {
        const DBusPowerService info = setup.service();
        auto mock = std::make_unique<MockService>(
            setup.bus == Bus::Session ? sessionHost : systemHost, info.service, info.path);
        ASSERT_TRUE(mock->Registered()) << qPrintable(info.service);
        for (const auto& [method, answer] : setup.answers)
            mock->SetAnswer(method, answer);
        mocks.push_back(std::move(mock));
    }

    torvel::PowerChain chain(torvel::LinuxPowerProviders(sessionClient, systemClient, c.sessionId));
    QSignalSpy finished(&chain, &torvel::PowerChain::Finished);
    chain.Perform(c.action);
    ASSERT_TRUE(finished.count() > 0 || finished.wait(5000));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(1).toString(), c.acceptedBy);

    for (std::size_t i = 0; i < mocks.size(); ++i)
        EXPECT_EQ(mocks[i]->CallsExcept(kChecks), c.calls[i]) << "mock " << i;
}

const auto kYes = Value(QStringLiteral("yes"));

INSTANTIATE_TEST_SUITE_P(
    Power, PowerChainTable,
    ::testing::Values(
        // Each desktop's session manager, each action: method and arguments.
        ChainCase{"GnomeShutdown",
                  {{torvel::GnomeSessionManager, Bus::Session, {{"CanShutdown", Value(true)}}}},
                  PowerAction::Shutdown,
                  "",
                  {{"Shutdown()"}},
                  "GNOME session manager"},
        ChainCase{"GnomeRestart",
                  {{torvel::GnomeSessionManager, Bus::Session, {{"CanShutdown", Value(true)}}}},
                  PowerAction::Restart,
                  "",
                  {{"Reboot()"}},
                  "GNOME session manager"},
        ChainCase{"GnomeLogoffWithoutDialog",
                  {{torvel::GnomeSessionManager, Bus::Session, {}}},
                  PowerAction::Logoff,
                  "",
                  {{"Logout(u) 1"}},
                  "GNOME session manager"},
        ChainCase{"KdeShutdown",
                  {{torvel::KdeShutdown, Bus::Session, {}}},
                  PowerAction::Shutdown,
                  "",
                  {{"logoutAndShutdown()"}},
                  "KDE session manager"},
        ChainCase{"KdeRestart",
                  {{torvel::KdeShutdown, Bus::Session, {}}},
                  PowerAction::Restart,
                  "",
                  {{"logoutAndReboot()"}},
                  "KDE session manager"},
        ChainCase{"KdeLogoff",
                  {{torvel::KdeShutdown, Bus::Session, {}}},
                  PowerAction::Logoff,
                  "",
                  {{"logout()"}},
                  "KDE session manager"},
        ChainCase{"XfceShutdown",
                  {{torvel::XfceSessionManager, Bus::Session, {{"CanShutdown", Value(true)}}}},
                  PowerAction::Shutdown,
                  "",
                  {{"Shutdown(b) false"}},
                  "Xfce session manager"},
        ChainCase{"XfceRestart",
                  {{torvel::XfceSessionManager, Bus::Session, {{"CanRestart", Value(true)}}}},
                  PowerAction::Restart,
                  "",
                  {{"Restart(b) false"}},
                  "Xfce session manager"},
        ChainCase{"XfceLogoff",
                  {{torvel::XfceSessionManager, Bus::Session, {}}},
                  PowerAction::Logoff,
                  "",
                  {{"Logout(bb) false, false"}},
                  "Xfce session manager"},
        ChainCase{"LxqtShutdown",
                  {{torvel::LxqtSession, Bus::Session, {{"canPowerOff", Value(true)}}}},
                  PowerAction::Shutdown,
                  "",
                  {{"powerOff()"}},
                  "LXQt session manager"},
        ChainCase{"LxqtRestart",
                  {{torvel::LxqtSession, Bus::Session, {{"canReboot", Value(true)}}}},
                  PowerAction::Restart,
                  "",
                  {{"reboot()"}},
                  "LXQt session manager"},
        ChainCase{"LxqtLogoff",
                  {{torvel::LxqtSession, Bus::Session, {{"canLogout", Value(true)}}}},
                  PowerAction::Logoff,
                  "",
                  {{"logout()"}},
                  "LXQt session manager"},
        // logind on the system bus: interactive authorisation, the own session for log-off.
        ChainCase{"LogindPowerOff",
                  {{Logind, Bus::System, {{"CanPowerOff", kYes}}}},
                  PowerAction::Shutdown,
                  "",
                  {{"PowerOff(b) true"}},
                  "logind"},
        ChainCase{"LogindRebootWhenPolkitWillAsk",
                  {{Logind, Bus::System, {{"CanReboot", Value(QStringLiteral("challenge"))}}}},
                  PowerAction::Restart,
                  "",
                  {{"Reboot(b) true"}},
                  "logind"},
        ChainCase{"LogindEndsOwnSession",
                  {{Logind, Bus::System, {}}},
                  PowerAction::Logoff,
                  "c7",
                  {{"TerminateSession(s) c7"}},
                  "logind"},
        ChainCase{"LogindNoSessionIdNoLogoff",
                  {{Logind, Bus::System, {}}},
                  PowerAction::Logoff,
                  "",
                  {{}},
                  ""},
        ChainCase{"LogindSaysNo",
                  {{Logind, Bus::System, {{"CanPowerOff", Value(QStringLiteral("no"))}}}},
                  PowerAction::Shutdown,
                  "",
                  {{}},
                  ""},
        ChainCase{"LogindNotAvailable",
                  {{Logind, Bus::System, {{"CanReboot", Value(QStringLiteral("na"))}}}},
                  PowerAction::Restart,
                  "",
                  {{}},
                  ""},
        ChainCase{"NobodyOnEitherBus", {}, PowerAction::Shutdown, "", {}, ""},
        // Falling through.
        ChainCase{"SessionManagerThatCannotFallsToLogind",
                  {{torvel::GnomeSessionManager, Bus::Session, {{"CanShutdown", Value(false)}}},
                   {Logind, Bus::System, {{"CanPowerOff", kYes}}}},
                  PowerAction::Shutdown,
                  "",
                  {{}, {"PowerOff(b) true"}},
                  "logind"},
        ChainCase{"RefusalFallsToNextProvider",
                  {{torvel::GnomeSessionManager,
                    Bus::Session,
                    {{"CanShutdown", Value(true)}, {"Reboot", Error()}}},
                   {torvel::XfceSessionManager, Bus::Session, {{"CanRestart", Value(true)}}},
                   {Logind, Bus::System, {{"CanReboot", kYes}}}},
                  PowerAction::Restart,
                  "",
                  {{"Reboot()"}, {"Restart(b) false"}, {}},
                  "Xfce session manager"},
        ChainCase{"SessionManagerWinsOverLogind",
                  {{torvel::KdeShutdown, Bus::Session, {}},
                   {Logind, Bus::System, {{"CanPowerOff", kYes}}}},
                  PowerAction::Shutdown,
                  "",
                  {{"logoutAndShutdown()"}, {}},
                  "KDE session manager"},
        ChainCase{
            "AnswerOfWrongTypeIsNo",
            {{torvel::LxqtSession, Bus::Session, {{"canPowerOff", Value(QStringLiteral("true"))}}},
             {Logind, Bus::System, {{"CanPowerOff", kYes}}}},
            PowerAction::Shutdown,
            "",
            {{}, {"PowerOff(b) true"}},
            "logind"}),
    [](const ::testing::TestParamInfo<ChainCase>& info) { return info.param.name; });

TEST(Power, ShutdownAndRestartEnableThePrivilegeFirstLogoffDoesNot) {
    struct Recording : torvel::PowerChain {
        using PowerChain::PowerChain;
        int privilege = 0;
        void EnableShutdownPrivilege() override { ++privilege; }
    } chain{std::vector<std::unique_ptr<torvel::PowerProvider>>()};
    chain.ShutdownNow();
    chain.ShutdownNow();
    EXPECT_EQ(chain.privilege, 2);
    chain.RestartNow();
    EXPECT_EQ(chain.privilege, 3);
    chain.LogoffNow();
    EXPECT_EQ(chain.privilege, 3);
}

TEST(Notifier, SendsTheWarningAndReplacesItLater) {
    PrivateBus bus;
    ASSERT_TRUE(bus.Started());
    QDBusConnection host = bus.Connect();
    MockService notifications(host, "org.freedesktop.Notifications",
                              "/org/freedesktop/Notifications");
    ASSERT_TRUE(notifications.Registered());
    notifications.SetAnswer("Notify", Value(QVariant::fromValue(uint(42))));

    QDBusConnection client = bus.Connect();
    int connects = 0;
    torvel::DesktopNotifier notifier([&] {
        ++connects;
        return client;
    });
    EXPECT_EQ(connects, 0); // no bus until there is something to say

    const QDateTime due(QDate(2026, 3, 2), QTime(22, 30));
    const QString body = torvel::WarningBody(PowerAction::Restart, 5, due);
    EXPECT_EQ(body, "5分钟后（22:30）将重启。如需取消，请在定时关机程序中点击“取消定时”。");
    notifier.Notify(torvel::WarningSummary(), body);
    QTRY_COMPARE_WITH_TIMEOUT(notifications.Arguments("Notify").size(), 1, 5000);
    // The second warning replaces the first once the service has said which one it shows.
    QTRY_COMPARE_WITH_TIMEOUT(notifier.ShownId(), 42u, 5000);
    notifier.Notify(torvel::WarningSummary(), torvel::WarningBody(PowerAction::Restart, 1, due));
    QTRY_COMPARE_WITH_TIMEOUT(notifications.Arguments("Notify").size(), 2, 5000);

    const auto calls = notifications.Arguments("Notify");
    EXPECT_EQ(notifications.Calls().at(0).section(' ', 0, 0), "Notify(susssasa{sv}i)");
    EXPECT_EQ(calls[0][0].toString(), "torvel");
    EXPECT_EQ(calls[0][1].toUInt(), 0u);
    EXPECT_EQ(calls[0][3].toString(), "定时关机");
    EXPECT_EQ(calls[0][4].toString(), body);
    EXPECT_EQ(calls[0][7].toInt(), -1);
    EXPECT_EQ(calls[1][1].toUInt(), 42u);
    EXPECT_TRUE(calls[1][4].toString().startsWith("1分钟后（22:30）将重启"));
}

TEST(Notifier, NoBusIsNotAnError) {
    torvel::DesktopNotifier notifier([] { return QDBusConnection(QStringLiteral("none")); });
    notifier.Notify("a", "b"); // prints to standard error, nothing else
}

} // namespace
