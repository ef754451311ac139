// The time page that never stops talking: an endless body after good headers, headers that are
// too large or never end. The request must read the headers only, stay small and keep its word.
#include "fakesystemclock.h"
#include "messages.h"
#include "streamingserver.h"
#include "timesynccontroller.h"

#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using vantor::MessageIcon;
using vantor::MessageRecord;
using namespace vantor::timesync;
using testsupport::StreamingServer;

namespace {

// Resident memory of this process in KiB, from /proc.
qint64 residentKib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

const QByteArray kStatusAndDate = "HTTP/1.1 200 OK\r\nDate: Sun, 06 Dec 2026 16:15:49 GMT\r\n";

class EndlessTimePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        vantor::SetMessageSink([this](const MessageRecord& m) { messages.append(m); });
    }
    void TearDown() override { vantor::SetMessageSink(nullptr); }

    void runAgainst(const StreamingServer& server) {
        controller.setAddress(server.url(QStringLiteral("/static/time/beijingtime.html")));
        QSignalSpy done(&controller, &TimeSyncController::finished);
        controller.cmdCheckTime_Click();
        ASSERT_TRUE(done.wait(15000));
    }

    QPushButton cmdCheckTime;
    FakeSystemClock clock;
    TimeSyncController controller{&cmdCheckTime, &clock, nullptr};
    QList<MessageRecord> messages;
};

TEST_F(EndlessTimePageTest, AnEndlessBodyAfterTheHeadersIsNeverReadAndTheDateIsUsed) {
    StreamingServer server(kStatusAndDate + "Content-Type: text/html\r\n\r\n",
                           QByteArray(4096, 'x'));
    const qint64 before = residentKib();
    runAgainst(server);
    const qint64 grown = residentKib() - before;

    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].icon, MessageIcon::Information) << messages[0].text.toStdString();
    ASSERT_EQ(clock.requests.size(), 1);
    EXPECT_EQ(clock.requests[0], (UtcTime{2026, 12, 6, 16, 15, 49}));
    // The connection is dropped at the end of the headers: what the server got out fits in the
    // two ends' kernel buffers (a client that read on would take in hundreds of MB here).
    QTRY_VERIFY_WITH_TIMEOUT(server.clientLeft(), 5000);
    EXPECT_LT(server.bytesSent(), 8 * 1024 * 1024);
    EXPECT_LT(grown, 32 * 1024) << "KiB";
}

TEST_F(EndlessTimePageTest, HeadersBeyondTheLimitAreAFailure) {
    struct Case {
        const char* name;
        QByteArray head;
        QByteArray tail;
        bool success;
    };
    // One field holding the bulk keeps the count of fields small, as the limit is on bytes.
    const Case cases[] = {
        {"60 KB of headers",
         kStatusAndDate + "X-Pad: " + QByteArray(60 * 1024, 'y') + "\r\nContent-Length: 0\r\n\r\n",
         QByteArray(), true},
        {"70 KB of headers",
         kStatusAndDate + "X-Pad: " + QByteArray(70 * 1024, 'y') + "\r\nContent-Length: 0\r\n\r\n",
         QByteArray(), false},
        {"headers that never end", kStatusAndDate, "X-Pad: " + QByteArray(1000, 'y') + "\r\n",
         false},
    };
    controller.setTimeout(1500ms);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        clock.requests.clear();
        StreamingServer server(c.head, c.tail);
        const qint64 before = residentKib();
        runAgainst(server);
        ASSERT_EQ(messages.size(), 1);
        if (c.success) {
            EXPECT_EQ(messages[0].icon, MessageIcon::Information);
            EXPECT_EQ(clock.requests.size(), 1);
        } else {
            EXPECT_EQ(messages[0].text, FailureMessage());
            EXPECT_TRUE(clock.requests.isEmpty());
        }
        EXPECT_LT(residentKib() - before, 64 * 1024) << "KiB";
        EXPECT_TRUE(cmdCheckTime.isEnabled());
    }
}

} // namespace
