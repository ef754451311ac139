// The local socket through Qt Network, for platforms without Unix sockets (Windows, where it is
// a named pipe open to the user alone). It is built everywhere, so that it keeps compiling, and
// linked only there.
#include "showchannel.h"

#include <QDeadlineTimer>
#include <QList>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace instanceguard {

namespace {

class PipeShowChannel : public ShowChannel {
public:
    bool listen(const QString& name, QString* error) {
        server_.setSocketOptions(QLocalServer::UserAccessOption);
        server_.setMaxPendingConnections(kMaxPeers);
        connect(&server_, &QLocalServer::newConnection, this, &PipeShowChannel::answer);
        if (server_.listen(name))
            return true;
        *error = server_.errorString();
        return false;
    }

private:
    void answer() {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            // The oldest of too many waiting peers is let go, as is one that takes too long.
            peers_.removeAll(nullptr);
            if (peers_.size() >= kMaxPeers)
                peers_.takeFirst()->abort();
            peers_.append(socket);
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QTimer::singleShot(kPeerPatienceMs, socket, &QLocalSocket::abort);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() >= 64)
                        socket->abort(); // not one of ours
                    return;
                }
                if (socket->readLine() == kShowRequest) {
                    emit showRequested();
                    socket->write(kShownAnswer);
                    socket->flush();
                }
                socket->disconnectFromServer();
            });
        }
    }

    QLocalServer server_;
    QList<QPointer<QLocalSocket>> peers_;
};

} // namespace

std::unique_ptr<ShowChannel> ShowChannel::Listen(const QString& name, QString* error) {
    QLocalServer::removeServer(name);
    auto channel = std::make_unique<PipeShowChannel>();
    if (!channel->listen(name, error))
        return nullptr;
    return channel;
}

bool AskToShow(const std::function<QString()>& name, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    const auto remaining = [&deadline] {
        return int(std::max<qint64>(1, deadline.remainingTime()));
    };
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(name());
        if (socket.waitForConnected(remaining())) {
            socket.write(kShowRequest);
            socket.waitForBytesWritten(remaining());
            while (!socket.canReadLine() && socket.waitForReadyRead(remaining())) {
            }
            if (socket.canReadLine() && socket.readLine() == kShownAnswer)
                return true;
        }
        // The running program may not be listening yet, or let this one go for a newer one.
        QThread::msleep(50);
    }
    return false;
}

} // namespace instanceguard
