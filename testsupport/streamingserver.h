#pragma once

#include <QByteArray>
#include <QUrl>

#include <atomic>
#include <future>
#include <thread>

namespace testsupport {

// A server on 127.0.0.1 and a thread of its own, so that it writes as fast as the connection
// takes: it reads one request, sends `head`, then repeats `tail` until the client goes away (or
// kCap bytes, so that a client that does keep reading cannot take the test machine's memory with
// it). With an empty `tail` it sends nothing more and waits for the client to leave. How much it
// got out tells how much the client let in.
class StreamingServer {
public:
    static constexpr qint64 kCap = 512LL * 1024 * 1024;

    StreamingServer(QByteArray head, QByteArray tail);
    ~StreamingServer();

    QUrl url(const QString& path) const;
    qint64 bytesSent() const { return sent_; }
    bool clientLeft() const { return left_; }

private:
    void serve(std::promise<quint16>& port);

    QByteArray head_;
    QByteArray tail_;
    quint16 port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<qint64> sent_{0};
    std::atomic<bool> left_{false};
};

} // namespace testsupport
