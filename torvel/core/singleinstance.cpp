#include "singleinstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>

namespace torvel {

namespace {

// What a later start says, and what the running instance answers once its window is forward.
constexpr char kShow[] = "show\n";
constexpr char kShown[] = "shown\n";

} // namespace

SingleInstance::SingleInstance(QString lockPath, QObject* parent)
    : QObject(parent), path_(std::move(lockPath)) {}

SingleInstance::~SingleInstance() {
    if (server_)
        server_->close(); // removes the socket before the lock goes
}

QString SingleInstance::DefaultLockPath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/torvel.lock");
}

QString SingleInstance::SocketPath() const {
    QString socket = path_;
    if (socket.endsWith(QLatin1String(".lock")))
        socket.chop(5);
    return socket + QStringLiteral(".socket");
}

bool SingleInstance::TryClaim() {
    if (Claimed())
        return true;
    QDir().mkpath(QFileInfo(path_).absolutePath());
    lock_ = std::make_unique<QLockFile>(path_);
    // Age alone never makes a lock stale: only a lock whose process has gone is taken over.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0))
        return false;
    Listen();
    return true;
}

void SingleInstance::Listen() {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // Whoever held the lock before is gone; a socket it left behind is in the way.
    QLocalServer::removeServer(SocketPath());
    if (!server_->listen(SocketPath())) {
        std::fprintf(stderr, "torvel: later starts cannot reach this one: %s\n",
                     qPrintable(server_->errorString()));
        return;
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::Answer);
}

void SingleInstance::Answer() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > 64)
                    socket->abort(); // not one of ours
                return;
            }
            const QByteArray line = socket->readLine();
            if (line == kShow) {
                emit ShowRequested();
                socket->write(kShown);
                socket->flush();
            }
            socket->disconnectFromServer();
        });
    }
}

bool SingleInstance::AskRunningToShow(int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The running instance may be between taking the lock and listening: try again shortly.
    for (;;) {
        socket.connectToServer(SocketPath());
        if (socket.waitForConnected(int(deadline.remainingTime())))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    socket.write(kShow);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    return socket.readLine() == kShown;
}

} // namespace torvel
