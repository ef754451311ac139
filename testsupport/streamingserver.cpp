#include "streamingserver.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <chrono>

namespace testsupport {

StreamingServer::StreamingServer(QByteArray head, QByteArray tail)
    : head_(std::move(head)), tail_(std::move(tail)) {
    std::promise<quint16> port;
    std::future<quint16> ready = port.get_future();
    thread_ = std::thread([this, &port] { serve(port); });
    port_ = ready.get();
}

StreamingServer::~StreamingServer() {
    stop_ = true;
    thread_.join();
}

QUrl StreamingServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path));
}

void StreamingServer::serve(std::promise<quint16>& port) {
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
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    delete socket;
}

} // namespace testsupport
