// The local socket through Qt Network, for platforms without Unix sockets (Windows, where it is
// a named pipe). It is built everywhere, so that it keeps compiling, and linked only there.
#include "showchannel.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace vantor {

namespace {

class PipeShowChannel : public ShowChannel {
public:
    bool listen(const QString& name, QString* error) {
        server_.setSocketOptions(QLocalServer::UserAccessOption);
        connect(&server_, &QLocalServer::newConnection, this, &PipeShowChannel::answer);
        if (server_.listen(name))
            return true;
        *error = server_.errorString();
        return false;
    }

private:
    void answer() {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine())
                    return;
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
};

} // namespace

std::unique_ptr<ShowChannel> ShowChannel::Listen(const QString& name, QString* error) {
    QLocalServer::removeServer(name);
    auto channel = std::make_unique<PipeShowChannel>();
    if (!channel->listen(name, error))
        return nullptr;
    return channel;
}

bool AskToShow(const QString& name, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    const auto remaining = [&deadline] {
        return int(std::max<qint64>(1, deadline.remainingTime()));
    };
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(remaining())) {
            socket.write(kShowRequest);
            socket.waitForBytesWritten(remaining());
            while (!socket.canReadLine() && socket.waitForReadyRead(remaining())) {
            }
            return socket.canReadLine() && socket.readLine() == kShownAnswer;
        }
        // The running program may not be listening yet.
        QThread::msleep(50);
    }
    return false;
}

} // namespace vantor
