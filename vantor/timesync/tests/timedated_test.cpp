// The Linux clock against a stand-in for systemd's time service on a private bus that the test
// starts itself. The system bus is never touched.
#include "timedatedclock.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

using namespace vantor::timesync;

namespace {

const QString kServiceMissing = QStringLiteral("无法连接系统时间服务，系统时间未修改！");

struct SetTimeCall {
    qlonglong usec;
    bool relative;
    bool interactive;
    bool interactiveAuthAllowed;
};

class MockTimedate : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.timedate1")
public:
    QList<SetTimeCall> calls;
    QString errorName; // answer with this error instead of success

public slots:
    void SetTime(qlonglong usec, bool relative, bool interactive) {
        calls.append({usec, relative, interactive, message().isInteractiveAuthorizationAllowed()});
        if (!errorName.isEmpty())
            sendErrorReply(errorName, QStringLiteral("refused by the stand-in"));
    }
};

// A dbus-daemon of our own, with the stand-in service registered on it.
class PrivateBus : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"),
                      QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        ASSERT_TRUE(daemon.waitForStarted(5000));
        QByteArray address;
        QTRY_VERIFY_WITH_TIMEOUT(
            (address += daemon.readAllStandardOutput(), address.contains('\n')), 5000);
        address = address.trimmed();
        service.emplace(QDBusConnection::connectToBus(QString::fromUtf8(address),
                                                      QStringLiteral("timedate-service")));
        client.emplace(QDBusConnection::connectToBus(QString::fromUtf8(address),
                                                     QStringLiteral("timedate-client")));
        ASSERT_TRUE(service->isConnected());
        ASSERT_TRUE(client->isConnected());
        ASSERT_TRUE(service->registerObject(QStringLiteral("/org/freedesktop/timedate1"), &mock,
                                            QDBusConnection::ExportAllSlots));
    }

    void TearDown() override {
        service.reset();
        client.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("timedate-service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("timedate-client"));
        if (daemon.state() != QProcess::NotRunning) {
            daemon.terminate();
            daemon.waitForFinished(5000);
        }
    }

    void registerName() {
        ASSERT_TRUE(service->registerService(QStringLiteral("org.freedesktop.timedate1")));
    }

    // Asks `clock` and waits for its answer.
    ClockResult set(SystemClock& clock, const UtcTime& t) {
        std::optional<ClockResult> result;
        clock.SetUtc(t, [&](const ClockResult& r) { result = r; });
        (void)QTest::qWaitFor([&] { return result.has_value(); }, 10000);
        return result.value_or(ClockResult::Refused(QStringLiteral("no answer")));
    }

    QProcess daemon;
    MockTimedate mock;
    std::optional<QDBusConnection> service;
    std::optional<QDBusConnection> client;
};

TEST_F(PrivateBus, SetsTheAbsoluteTimeInMicrosecondsWithInteractiveAuthorisation) {
    registerName();
    TimedatedClock clock(*client);
    const ClockResult result = set(clock, UtcTime{2026, 12, 6, 16, 15, 49});
    EXPECT_TRUE(result.set);
    ASSERT_EQ(mock.calls.size(), 1);
    EXPECT_EQ(mock.calls[0].usec, 1796573749000000LL);
    EXPECT_FALSE(mock.calls[0].relative);
    EXPECT_TRUE(mock.calls[0].interactive);
    EXPECT_TRUE(mock.calls[0].interactiveAuthAllowed);
}

TEST_F(PrivateBus, RefusalsAreToldInOneSentence) {
    registerName();
    const QString kNoRight = QStringLiteral("没有修改系统时间的权限，系统时间未修改！");
    const QString kAutomaticSync =
        QStringLiteral("系统已开启自动时间同步，不允许手动校时，系统时间未修改！");
    struct Case {
        const char* error;
        QString reason;
    };
    const Case cases[] = {
        {"org.freedesktop.timedate1.AutomaticTimeSyncEnabled", kAutomaticSync},
        {"org.freedesktop.DBus.Error.AccessDenied", kNoRight},
        {"org.freedesktop.DBus.Error.InteractiveAuthorizationRequired", kNoRight},
        {"org.freedesktop.PolicyKit1.Error.NotAuthorized", kNoRight},
        {"org.freedesktop.DBus.Error.Failed", QStringLiteral("系统拒绝修改时间，系统时间未修改！")},
    };
    TimedatedClock clock(*client);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        mock.errorName = QString::fromLatin1(c.error);
        const ClockResult result = set(clock, UtcTime{2026, 12, 6, 16, 15, 49});
        EXPECT_FALSE(result.set);
        EXPECT_EQ(result.reason, c.reason);
    }
    EXPECT_EQ(mock.calls.size(), std::size(cases));
}

TEST_F(PrivateBus, NoTimeServiceOnTheBus) {
    // The name org.freedesktop.timedate1 is not taken on this bus.
    TimedatedClock clock(*client);
    const ClockResult result = set(clock, UtcTime{2026, 12, 6, 16, 15, 49});
    EXPECT_FALSE(result.set);
    EXPECT_EQ(result.reason, kServiceMissing);
    EXPECT_TRUE(mock.calls.isEmpty());
}

TEST(TimedatedClock, ABusThatIsNotConnectedRefusesAtOnce) {
    TimedatedClock clock(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"),
                                                       QStringLiteral("nowhere")));
    std::optional<ClockResult> result;
    clock.SetUtc(UtcTime{2026, 12, 6, 16, 15, 49}, [&](const ClockResult& r) { result = r; });
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->set);
    EXPECT_EQ(result->reason, kServiceMissing);
    QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
}

TEST(PlatformClock, UnderTheTestRunnerItIsNeverTheSystemsClock) {
    // Only checks which clock it is: asking it to set a time is exactly what must not happen.
    qputenv("VANTOR_TEST", "1");
    const std::unique_ptr<SystemClock> clock = CreatePlatformClock();
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(dynamic_cast<TimedatedClock*>(clock.get()), nullptr);
}

} // namespace

#include "timedated_test.moc"
