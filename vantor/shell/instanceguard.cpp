#include "instanceguard.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>

namespace vantor {

namespace {
// What a later start says, and what the running program answers once its window is forward.
const QByteArray kShow = "show\n";
const QByteArray kShown = "shown\n";

QString runtimeFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
}
} // namespace

InstanceGuard::InstanceGuard(QString folder, QObject* parent)
    : QObject(parent), folder_(folder.isEmpty() ? runtimeFolder() : std::move(folder)) {}

InstanceGuard::~InstanceGuard() {
    if (server_)
        server_->close();
}

QString InstanceGuard::LockPath() const {
    return folder_ + QStringLiteral("/Vantor.lock");
}

QString InstanceGuard::ServerName() const {
#ifdef Q_OS_WIN
    // A pipe name, one per user.
    return QStringLiteral("Vantor-") + qEnvironmentVariable("USERNAME");
#else
    return folder_ + QStringLiteral("/Vantor.socket");
#endif
}

bool InstanceGuard::Claim() {
    if (lock_ && lock_->isLocked())
        return true;
    QDir().mkpath(folder_);
    lock_ = std::make_unique<QLockFile>(LockPath());
    // Age alone never makes a lock stale: only a lock whose process has gone is taken over.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        // No lock can be made at all (a folder we cannot write): run rather than refuse.
        if (lock_->error() == QLockFile::PermissionError ||
            lock_->error() == QLockFile::UnknownError) {
            std::fprintf(stderr, "Vantor: %s cannot be locked; not checking for a running copy\n",
                         qPrintable(LockPath()));
            return true;
        }
        return false;
    }
    // A socket left by a program that crashed is in the way of ours.
    QLocalServer::removeServer(ServerName());
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &InstanceGuard::answer);
    if (!server_->listen(ServerName()))
        std::fprintf(stderr, "Vantor: cannot listen on %s: %s\n", qPrintable(ServerName()),
                     qPrintable(server_->errorString()));
    return true;
}

void InstanceGuard::answer() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            if (socket->readLine() == kShow) {
                emit showRequested();
                socket->write(kShown);
                socket->flush();
            }
            socket->disconnectFromServer();
        });
    }
}

bool InstanceGuard::AskRunningToShow(int timeoutMs) const {
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(ServerName());
        if (socket.waitForConnected(int(std::max<qint64>(1, deadline.remainingTime())))) {
            socket.write(kShow);
            socket.waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime())));
            while (!socket.canReadLine() &&
                   socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) {
            }
            return socket.canReadLine() && socket.readLine() == kShown;
        }
        // The running program may not be listening yet.
        QThread::msleep(50);
    }
    return false;
}

} // namespace vantor
