// The time page that never stops talking: an endless body after good headers, headers that are
// too large or never end. The request must read the headers only, stay small and keep its word.
#include "fakesystemclock.h"
#include "messages.h"
#include "timesynccontroller.h"

#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

using namespace std::chrono_literals;
using vantor::MessageIcon;
using vantor::MessageRecord;
using namespace vantor::timesync;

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

// A server on its own thread, so that it writes as fast as the connection takes: it reads one
// request, sends `head`, then repeats `tail` until the client goes away (or `kCap` bytes, so
// that a client that does keep reading cannot take the test machine's memory with it). With an
// empty `tail` it sends nothing more and waits for the client to leave.
class StreamingServer {
public:
    static constexpr qint64 kCap = 512LL * 1024 * 1024;

    StreamingServer(QByteArray head, QByteArray tail)
        : head_(std::move(head)), tail_(std::move(tail)) {
        std::promise<quint16> port;
        std::future<quint16> ready = port.get_future();
        thread_ = std::thread([this, &port] { serve(port); });
        port_ = ready.get();
    }
    ~StreamingServer() {
        stop_ = true;
        thread_.join();
    }

    QUrl url() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/static/time/beijingtime.html").arg(port_));
    }
    qint64 bytesSent() const { return sent_; }
    bool clientLeft() const { return left_; }

private:
    void serve(std::promise<quint16>& port) {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        port.set_value(server.serverPort());
        while (!stop_ && !server.waitForNewConnection(50)) {
        }
        QTcpSocket* socket = server.nextPendingConnection();
        if (!socket)
            return;
        QByteArray request;
        while (!stop_ && !request.contains("\r\n\r\n")) {
            if (socket->waitForReadyRead(50))
                request += socket->readAll();
        }
        QByteArray block = tail_;
        while (!tail_.isEmpty() && block.size() < 64 * 1024)
            block += tail_;
        socket->write(head_);
        socket->waitForBytesWritten(1000);
        while (!stop_ && sent_ < kCap && socket->state() == QAbstractSocket::ConnectedState) {
            if (block.isEmpty()) {
                socket->waitForReadyRead(50); // notices the client leaving
                continue;
            }
            socket->write(block);
            while (!stop_ && socket->bytesToWrite() > 0 &&
                   socket->state() == QAbstractSocket::ConnectedState)
                socket->waitForBytesWritten(50);
            sent_ += block.size();
        }
        left_ = socket->state() != QAbstractSocket::ConnectedState;
        while (!stop_)
            std::this_thread::sleep_for(10ms);
        delete socket;
    }

    QByteArray head_;
    QByteArray tail_;
    quint16 port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<qint64> sent_{0};
    std::atomic<bool> left_{false};
};

const QByteArray kStatusAndDate = "HTTP/1.1 200 OK\r\nDate: Sun, 06 Dec 2026 16:15:49 GMT\r\n";

class EndlessTimePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        vantor::SetMessageSink([this](const MessageRecord& m) { messages.append(m); });
    }
    void TearDown() override { vantor::SetMessageSink(nullptr); }

    void runAgainst(const StreamingServer& server) {
        controller.setAddress(server.url());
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
    // The connection is dropped once the headers are in. The network thread may take in what
    // arrives in the moment before the stop reaches it, but this process keeps none of it.
    QTRY_VERIFY_WITH_TIMEOUT(server.clientLeft(), 5000);
    EXPECT_LT(server.bytesSent(), StreamingServer::kCap / 2);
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
