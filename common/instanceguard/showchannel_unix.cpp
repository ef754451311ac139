#include "showchannel.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QList>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace instanceguard {

namespace {

// A request is one short line; a peer that sends more, or nothing, is let go.
constexpr qsizetype kMaxRequestBytes = 64;
// When no descriptor is left for a new peer, the listener rests this long instead of being
// woken again and again by the same waiting peer.
constexpr int kRestWhenFullMs = 1000;

// The address of `name`: an abstract name after '@' (Linux), else a path. Its length, or 0 when
// the name cannot be an address.
socklen_t socketAddress(const QString& name, sockaddr_un* address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (name.startsWith(u'@')) {
#ifdef __linux__
        const QByteArray bytes = name.mid(1).toUtf8();
        if (bytes.isEmpty() || size_t(bytes.size()) >= sizeof address->sun_path)
            return 0;
        std::memcpy(address->sun_path + 1, bytes.constData(), size_t(bytes.size()));
        return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(bytes.size()));
#else
        return 0;
#endif
    }
    const QByteArray path = QFile::encodeName(name);
    if (path.isEmpty() || size_t(path.size()) >= sizeof address->sun_path)
        return 0;
    std::memcpy(address->sun_path, path.constData(), size_t(path.size()));
    return socklen_t(sizeof *address);
}

// The user at the other end of a connected socket, or -1 when the system does not say.
long long peerUser(int fd) {
#ifdef SO_PEERCRED
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0)
        return credentials.uid;
    return -1;
#else
    uid_t user = 0;
    gid_t group = 0;
    return ::getpeereid(fd, &user, &group) == 0 ? (long long)user : -1;
#endif
}

bool sameUser(int fd) {
    return peerUser(fd) == (long long)::geteuid();
}

// One later start's connection: read its line, answer, close.
class Peer : public QObject {
    Q_OBJECT
public:
    Peer(int fd, QObject* parent) : QObject(parent), fd_(fd), notifier_(fd, QSocketNotifier::Read) {
        connect(&notifier_, &QSocketNotifier::activated, this, &Peer::read);
        // A peer that never finishes its line is not kept waiting for.
        QTimer::singleShot(kPeerPatienceMs, this, &Peer::finish);
    }
    ~Peer() override { ::close(fd_); }

    // Lets the peer go: its connection closes once control is back in the event loop.
    void finish() {
        if (finished_)
            return;
        finished_ = true;
        notifier_.setEnabled(false);
        emit done(this);
        deleteLater();
    }

signals:
    void asked();
    void done(Peer* peer);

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
            emit asked();
            // Six bytes into an empty socket: they always fit at once.
            [[maybe_unused]] const ssize_t sent =
                ::send(fd_, kShownAnswer, std::strlen(kShownAnswer), MSG_NOSIGNAL);
        }
        finish();
    }

    int fd_;
    QSocketNotifier notifier_;
    QByteArray line_;
    bool finished_ = false;
};

class UnixShowChannel : public ShowChannel {
public:
    UnixShowChannel(int fd, QByteArray path)
        : fd_(fd), path_(std::move(path)), notifier_(fd, QSocketNotifier::Read) {
        connect(&notifier_, &QSocketNotifier::activated, this, &UnixShowChannel::accept);
        rest_.setSingleShot(true);
        rest_.setInterval(kRestWhenFullMs);
        connect(&rest_, &QTimer::timeout, this, [this] {
            notifier_.setEnabled(true);
            accept();
        });
    }
    ~UnixShowChannel() override {
        notifier_.setEnabled(false);
        for (Peer* peer : std::as_const(peers_))
            disconnect(peer, nullptr, this, nullptr);
        ::close(fd_);
        if (!path_.isEmpty())
            ::unlink(path_.constData());
    }

private:
    void accept() {
        for (;;) {
            const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                if (errno != EAGAIN && errno != EWOULDBLOCK) {
                    // Out of descriptors or memory: the peer stays queued and would wake us at
                    // once, again and again. Rest, then try again.
                    notifier_.setEnabled(false);
                    rest_.start();
                }
                return;
            }
            // Anyone may reach an abstract name; only the user's own processes are heard.
            if (!sameUser(fd)) {
                ::close(fd);
                continue;
            }
            if (peers_.size() >= kMaxPeers)
                peers_.takeFirst()->finish();
            auto* peer = new Peer(fd, this);
            peers_.append(peer);
            connect(peer, &Peer::asked, this, &ShowChannel::showRequested);
            connect(peer, &Peer::done, this, [this](Peer* gone) { peers_.removeOne(gone); });
        }
    }

    int fd_;
    QByteArray path_; // empty for an abstract name
    QSocketNotifier notifier_;
    QTimer rest_;
    QList<Peer*> peers_;
};

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

std::unique_ptr<ShowChannel> ShowChannel::Listen(const QString& name, QString* error) {
    sockaddr_un address;
    const socklen_t size = socketAddress(name, &address);
    if (size == 0) {
        *error = QStringLiteral("%1 cannot be a socket's name").arg(name);
        return nullptr;
    }
    const bool abstract = address.sun_path[0] == '\0';
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = systemError();
        return nullptr;
    }
    // Whatever a program that is gone left at a path is in the way of ours; the lock file says
    // that nobody else listens there. An abstract name goes with the process that held it.
    if (!abstract)
        ::unlink(address.sun_path);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0 ||
        (!abstract && ::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0) ||
        ::listen(fd, kMaxPeers) != 0) {
        *error = systemError();
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<UnixShowChannel>(fd, abstract ? QByteArray()
                                                          : QByteArray(address.sun_path));
}

bool AskToShow(const std::function<QString()>& name, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        sockaddr_un address;
        const socklen_t size = socketAddress(name(), &address);
        const int fd = size ? ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
        if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), size) == 0 &&
            sameUser(fd)) {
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
            if (answer == kShownAnswer)
                return true;
            // Let go unanswered: another start may have pushed this one out. Ask again.
        } else if (fd >= 0) {
            ::close(fd);
        }
        // The running program may not be listening yet.
        QThread::msleep(50);
    }
    return false;
}

} // namespace instanceguard

#include "showchannel_unix.moc"
