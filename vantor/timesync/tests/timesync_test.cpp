#include "fakesystemclock.h"
#include "localhttpserver.h"
#include "messages.h"
#include "timesynccontroller.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <ctime>

using namespace std::chrono_literals;
using testsupport::HttpRequest;
using testsupport::HttpResponse;
using testsupport::LocalHttpServer;
using vantor::MessageIcon;
using vantor::MessageRecord;
using namespace vantor::timesync;

namespace {

const QByteArray kExampleDate = "Sun, 06 Dec 2026 16:15:49 GMT";
const UtcTime kExample{2026, 12, 6, 16, 15, 49};

HttpResponse answer(int status, const QByteArray& reason, const QByteArray& date = {}) {
    HttpResponse r = HttpResponse::html("<html>time</html>");
    r.status = status;
    r.reason = reason;
    if (!date.isEmpty())
        r.headers.append(qMakePair(QByteArray("Date"), date));
    return r;
}

// A main-window stand-in: the button, a fake clock, the captured boxes.
class TimeSyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        vantor::SetMessageSink([this](const MessageRecord& m) { messages.append(m); });
        controller.setNow(
            [] { return QDateTime(QDate(2026, 12, 6), QTime(16, 15, 49), QTimeZone::utc()); });
    }
    void TearDown() override { vantor::SetMessageSink(nullptr); }

    // Clicks and waits until the run has ended.
    void runOnce() {
        QSignalSpy done(&controller, &TimeSyncController::finished);
        controller.cmdCheckTime_Click();
        ASSERT_TRUE(done.wait(5000));
    }

    QPushButton cmdCheckTime{QStringLiteral("网络校时")};
    FakeSystemClock clock;
    TimeSyncController controller{&cmdCheckTime, &clock, nullptr};
    QList<MessageRecord> messages;
};

struct ServerCase {
    const char* name;
    HttpResponse response;
    QString message;
    MessageIcon icon;
    bool clockSet;
};

TEST_F(TimeSyncTest, AnswersOfTheTimePage) {
    // The new time after this is in the system's own short forms; the test below checks it.
    const QString success = QStringLiteral("网络校时成功!\n当前时间:");
    const QString failure = QStringLiteral("网络连接失败!");
    const QString unreadable = QStringLiteral("服务器时间无法识别，系统时间未修改！");
    HttpResponse fakeOk;
    // The words "200 OK" in a header of a 404 answer do not make it a success.
    fakeOk.raw = "HTTP/1.1 404 Not Found\r\nX-Status: 200 OK\r\nDate: " + kExampleDate +
                 "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    const ServerCase cases[] = {
        {"200 with a Date", answer(200, "OK", kExampleDate), success, MessageIcon::Information,
         true},
        {"lower-case gmt", answer(200, "OK", "Sun, 06 Dec 2026 16:15:49 gmt"), success,
         MessageIcon::Information, true},
        {"404 with a Date", answer(404, "Not Found", kExampleDate), failure, MessageIcon::Error,
         false},
        {"405 for POST", answer(405, "Method Not Allowed", kExampleDate), failure,
         MessageIcon::Error, false},
        {"500", answer(500, "Internal Server Error", kExampleDate), failure, MessageIcon::Error,
         false},
        {"200 OK only inside a header", fakeOk, failure, MessageIcon::Error, false},
        {"200 without a Date", answer(200, "OK"), unreadable, MessageIcon::Exclamation, false},
        {"200 with a garbage Date", answer(200, "OK", "yesterday, about noon"), unreadable,
         MessageIcon::Exclamation, false},
        {"200 with an impossible Date", answer(200, "OK", "Mon, 31 Feb 2026 10:00:00 GMT"),
         unreadable, MessageIcon::Exclamation, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        clock.requests.clear();
        LocalHttpServer server([&](const HttpRequest&) { return c.response; });
        qputenv("VANTOR_TIME_URL", server.url().toString().toUtf8());
        controller.setAddress(TimeAddress());

        runOnce();

        ASSERT_EQ(server.requests().size(), 1);
        EXPECT_EQ(server.requests()[0].method, "POST");
        EXPECT_EQ(server.requests()[0].target, "/static/time/beijingtime.html");
        EXPECT_TRUE(server.requests()[0].body.isEmpty());
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0].title, QStringLiteral("提示"));
        if (c.clockSet)
            EXPECT_TRUE(messages[0].text.startsWith(c.message)) << messages[0].text.toStdString();
        else
            EXPECT_EQ(messages[0].text, c.message);
        EXPECT_EQ(messages[0].icon, c.icon);
        if (c.clockSet) {
            ASSERT_EQ(clock.requests.size(), 1);
            EXPECT_EQ(clock.requests[0], kExample);
        } else {
            EXPECT_TRUE(clock.requests.isEmpty());
        }
        EXPECT_TRUE(cmdCheckTime.isEnabled());
        EXPECT_FALSE(controller.IsRunning());
    }
    qunsetenv("VANTOR_TIME_URL");
}

TEST_F(TimeSyncTest, RedirectsAreFollowedWhereTheyAreNoLessSafe) {
    struct Case {
        const char* name;
        QByteArray location;
        int requests;
        bool clockSet;
    };
    const Case cases[] = {
        {"to a path of the same server", "/moved", 2, true},
        {"to ftp", "ftp://127.0.0.1/moved", 1, false},
        {"in a loop", "/static/time/beijingtime.html", 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        clock.requests.clear();
        LocalHttpServer server([&](const HttpRequest& request) {
            if (request.target == "/moved")
                return answer(200, "OK", kExampleDate);
            HttpResponse moved = answer(302, "Found");
            moved.headers.append(qMakePair(QByteArray("Location"), c.location));
            return moved;
        });
        controller.setAddress(server.url(QStringLiteral("/static/time/beijingtime.html")));
        runOnce();
        EXPECT_EQ(server.requests().size(), c.requests);
        for (const HttpRequest& request : server.requests())
            EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(clock.requests.size(), c.clockSet ? 1 : 0);
    }
}

TEST_F(TimeSyncTest, NoAnswerEndsInTheConnectionFailure) {
    LocalHttpServer hanging([](const HttpRequest&) {
        HttpResponse r;
        r.hang = true;
        return r;
    });
    const QUrl addresses[] = {
        hanging.url(QStringLiteral("/static/time/beijingtime.html")),
        QUrl(QStringLiteral("http://127.0.0.1:%1/static/time/beijingtime.html")
                 .arg(testsupport::unusedLocalPort())),
    };
    controller.setTimeout(300ms);
    for (const QUrl& address : addresses) {
        SCOPED_TRACE(address.toString().toStdString());
        messages.clear();
        controller.setAddress(address);
        runOnce();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0].text, QStringLiteral("网络连接失败!"));
        EXPECT_EQ(messages[0].icon, MessageIcon::Error);
        EXPECT_TRUE(clock.requests.isEmpty());
        EXPECT_TRUE(cmdCheckTime.isEnabled());
    }
}

TEST_F(TimeSyncTest, TheOwnTimeOutIsTenSecondsUnlessChanged) {
    EXPECT_EQ(TimeRequest::kDefaultTimeout, 10000ms);
    EXPECT_EQ(TimeRequest().timeout(), 10000ms);
}

TEST_F(TimeSyncTest, ButtonStaysDisabledForTheWholeRunAndTheMenuWaits) {
    QList<QByteArray> served;
    bool hold = true;
    LocalHttpServer server([&](const HttpRequest& r) {
        served.append(r.target);
        HttpResponse response = answer(200, "OK", kExampleDate);
        response.hang = hold;
        return response;
    });
    controller.setAddress(server.url(QStringLiteral("/static/time/beijingtime.html")));
    controller.setTimeout(400ms);
    clock.deferred = true; // the clock asks the user before it answers

    QSignalSpy done(&controller, &TimeSyncController::finished);
    controller.cmdCheckTime_Click();
    // The click returns at once: the window goes on while the request is open.
    EXPECT_FALSE(cmdCheckTime.isEnabled());
    EXPECT_TRUE(controller.IsRunning());
    EXPECT_TRUE(messages.isEmpty());
    QTRY_COMPARE(served.size(), 1);
    controller.cmdCheckTime_Click(); // the menu command while the run is open
    ASSERT_TRUE(done.wait(5000));    // the hanging request times out
    EXPECT_EQ(served.size(), 1);
    EXPECT_TRUE(cmdCheckTime.isEnabled());

    // A run that reaches the clock keeps the button disabled until the clock has answered.
    hold = false;
    messages.clear();
    controller.cmdCheckTime_Click();
    QTRY_COMPARE(clock.requests.size(), 1);
    EXPECT_FALSE(cmdCheckTime.isEnabled());
    controller.cmdCheckTime_Click();
    EXPECT_TRUE(messages.isEmpty());
    clock.Answer();
    EXPECT_TRUE(cmdCheckTime.isEnabled());
    EXPECT_EQ(served.size(), 2);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].icon, MessageIcon::Information);
}

TEST_F(TimeSyncTest, AClockThatRefusesIsToldNeverTheSuccess) {
    LocalHttpServer server([](const HttpRequest&) { return answer(200, "OK", kExampleDate); });
    controller.setAddress(server.url(QStringLiteral("/static/time/beijingtime.html")));
    // The clock's own reason is what the user reads.
    for (const QString& reason :
         {QStringLiteral("没有修改系统时间的权限，系统时间未修改！"),
          QStringLiteral("系统已开启自动时间同步，不允许手动校时，系统时间未修改！")}) {
        messages.clear();
        clock.answer = ClockResult::Refused(reason);
        runOnce();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0].text, reason);
        EXPECT_EQ(messages[0].icon, MessageIcon::Exclamation);
        EXPECT_TRUE(cmdCheckTime.isEnabled());
    }
}

TEST_F(TimeSyncTest, SuccessShowsTheNewTimeInTheLocalZoneNotGmt) {
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Asia/Shanghai");
    tzset();
    LocalHttpServer server([](const HttpRequest&) { return answer(200, "OK", kExampleDate); });
    controller.setAddress(server.url(QStringLiteral("/static/time/beijingtime.html")));
    runOnce();
    ASSERT_EQ(messages.size(), 1);
    const QStringList lines = messages[0].text.split(u'\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("网络校时成功!"));
    // 16:15:49 GMT is 00:15:49 the next day in Beijing.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("当前时间:"))) << lines[1].toStdString();
    // (In the machine's own short time form, with or without seconds.)
    EXPECT_TRUE(
        lines[1].contains(QLocale::system().toString(QTime(0, 15, 49), QLocale::ShortFormat)))
        << lines[1].toStdString();
    EXPECT_TRUE(
        lines[1].contains(QLocale::system().toString(QDate(2026, 12, 7), QLocale::ShortFormat)))
        << lines[1].toStdString();
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
}

// The new time is shown in the system's short date and time forms. The long time form used to
// add the zone's name ("00:15:49 UTC", "UTC 00:15:49").
TEST(TimeSyncSuccessText, ShortFormsOfTheSystemWithoutAZone) {
    const QDateTime local(QDate(2026, 12, 7), QTime(0, 15, 49));
    const struct {
        QLocale locale;
        const char* text;
    } cases[] = {
        {QLocale::c(), "网络校时成功!\n当前时间:7 Dec 2026 00:15:49"},
        {QLocale(QLocale::Chinese, QLocale::China), "网络校时成功!\n当前时间:2026/12/7 00:15"},
        {QLocale(QLocale::English, QLocale::UnitedStates),
         "网络校时成功!\n当前时间:12/7/26 12:15 AM"},
        {QLocale(QLocale::German, QLocale::Germany), "网络校时成功!\n当前时间:07.12.26 00:15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        EXPECT_EQ(SuccessMessage(local, c.locale), QString::fromUtf8(c.text));
    }
}

} // namespace
