#include "showchannel.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <functional>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vantor {

namespace {

// A request is one short line; a peer that sends more, or nothing, is let go.
constexpr qsizetype kMaxRequestBytes = 64;
constexpr int kPeerPatienceMs = 5000;

bool socketAddress(const QString& name, sockaddr_un* address) {
    const QByteArray path = QFile::encodeName(name);
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path, path.constData(), size_t(path.size()));
    return true;
}

// One later start's connection: read its line, answer, close.
class Peer : public QObject {
public:
    Peer(int fd, QObject* parent, std::function<void()> onShow)
        : QObject(parent), fd_(fd), notifier_(fd, QSocketNotifier::Read),
          onShow_(std::move(onShow)) {
        connect(&notifier_, &QSocketNotifier::activated, this, &Peer::read);
        // A peer that never finishes its line is not kept waiting for.
        QTimer::singleShot(kPeerPatienceMs, this, &QObject::deleteLater);
    }
    ~Peer() override { ::close(fd_); }

private:
    void read() {
        char bytes[kMaxRequestBytes];
        const ssize_t got = ::recv(fd_, bytes, sizeof bytes, 0);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (got > 0)
            line_.append(bytes, got);
        if (got > 0 && !line_.contains('\n') && line_.size() < kMaxRequestBytes)
            return;
        notifier_.setEnabled(false);
        if (line_ == kShowRequest) {
            onShow_();
            // Six bytes into an empty socket: they always fit at once.
            [[maybe_unused]] const ssize_t sent =
                ::send(fd_, kShownAnswer, std::strlen(kShownAnswer), MSG_NOSIGNAL);
        }
        deleteLater();
    }

    int fd_;
    QSocketNotifier notifier_;
    std::function<void()> onShow_;
    QByteArray line_;
};

class UnixShowChannel : public ShowChannel {
public:
    UnixShowChannel(int fd, QByteArray path)
        : fd_(fd), path_(std::move(path)), notifier_(fd, QSocketNotifier::Read) {
        connect(&notifier_, &QSocketNotifier::activated, this, &UnixShowChannel::accept);
    }
    ~UnixShowChannel() override {
        ::close(fd_);
        ::unlink(path_.constData());
    }

private:
    void accept() {
        for (;;) {
            const int peer = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (peer < 0)
                return;
            new Peer(peer, this, [this] { emit showRequested(); });
        }
    }

    int fd_;
    QByteArray path_;
    QSocketNotifier notifier_;
};

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

std::unique_ptr<ShowChannel> ShowChannel::Listen(const QString& name, QString* error) {
    sockaddr_un address;
    if (!socketAddress(name, &address)) {
        *error = QStringLiteral("the path is too long for a socket");
        return nullptr;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = systemError();
        return nullptr;
    }
    // Whatever a program that is gone left at the path is in the way of ours; the lock file
    // says that nobody else listens there.
    ::unlink(address.sun_path);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 8) != 0) {
        *error = systemError();
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<UnixShowChannel>(fd, QByteArray(address.sun_path));
}

bool AskToShow(const QString& name, int timeoutMs) {
    sockaddr_un address;
    if (!socketAddress(name, &address))
        return false;
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            QByteArray answer;
            bool ok = ::send(fd, kShowRequest, std::strlen(kShowRequest), MSG_NOSIGNAL) ==
                      ssize_t(std::strlen(kShowRequest));
            while (ok && !answer.contains('\n') && answer.size() < kMaxRequestBytes) {
                pollfd wait{fd, POLLIN, 0};
                const int remaining = int(std::max<qint64>(0, deadline.remainingTime()));
                const int ready = ::poll(&wait, 1, remaining);
                if (ready < 0 && errno == EINTR)
                    continue;
                if (ready <= 0)
                    break;
                char bytes[kMaxRequestBytes];
                const ssize_t got = ::recv(fd, bytes, sizeof bytes, 0);
                if (got <= 0)
                    break;
                answer.append(bytes, got);
            }
            ::close(fd);
            return answer == kShownAnswer;
        }
        ::close(fd);
        // The running program may not be listening yet.
        QThread::msleep(50);
    }
    return false;
}

} // namespace vantor
