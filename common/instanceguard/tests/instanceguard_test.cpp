// One running copy per user: the lock in a private place, the later start's request, and what
// other peers on the socket may and may not do to the running copy.

#include "askfromelsewhere.h"
#include "instanceguard.h"
#include "showchannel.h"
#include "userfolders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using instanceguard::InstanceGuard;
using instanceguard::Places;
using instanceguard::testing::AskFromElsewhere;

namespace {

// A connection to an abstract name as "@name" (only async-signal-safe calls: also used in
// forked children).
int ConnectTo(const char* abstractName) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t length = std::strlen(abstractName + 1);
    std::memcpy(address.sun_path + 1, abstractName + 1, length);
    const auto size = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + length);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), size) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

// Sends `line` and reads until the other end closes or 3 s pass: what came back.
QByteArray Talk(int fd, const QByteArray& line, bool pumpEvents) {
    ::send(fd, line.constData(), size_t(line.size()), MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    QByteArray answer;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 3000) {
        if (pumpEvents)
            QTest::qWait(5);
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, pumpEvents ? 0 : 50) <= 0)
            continue;
        char bytes[16];
        const ssize_t got = ::recv(fd, bytes, sizeof bytes, 0);
        if (got <= 0)
            break;
        answer.append(bytes, got);
    }
    return answer;
}

int OpenDescriptors() {
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::NoDotAndDotDot | QDir::System)
                   .size());
}

mode_t ModeOf(const QString& path) {
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

TEST(InstanceGuard, TheFirstRunsALaterOneAsksItToShow) {
    QTemporaryDir dir;
    InstanceGuard first("Vantor", dir.filePath("run")); // the folder is made on demand
    ASSERT_TRUE(first.Claim());
    EXPECT_TRUE(first.Claim()); // claiming again is harmless
    EXPECT_TRUE(first.Claimed());
    EXPECT_EQ(ModeOf(dir.filePath("run")), 0700u);
    EXPECT_EQ(first.LockPath(), dir.filePath("run/Vantor.lock"));
    QSignalSpy shows(&first, &InstanceGuard::showRequested);

    InstanceGuard second("Vantor", dir.filePath("run"));
    EXPECT_FALSE(second.Claim());
    EXPECT_FALSE(second.Claimed());
    EXPECT_TRUE(AskFromElsewhere(second));
    EXPECT_EQ(shows.size(), 1);
    EXPECT_TRUE(AskFromElsewhere(second));
    EXPECT_EQ(shows.size(), 2);

    // Another program in the same folder is not in the way.
    {
        InstanceGuard other("torvel", dir.filePath("run"));
        EXPECT_TRUE(other.Claim());
        EXPECT_TRUE(QFile::exists(other.AddressPath()));
    }
    // Ended, it left no address behind, and the next one runs.
    EXPECT_FALSE(QFile::exists(dir.filePath("run/torvel.address")));
    EXPECT_TRUE(InstanceGuard("torvel", dir.filePath("run")).Claim());
}

// A running copy keeps its lock for days; age alone must not let a second one in.
TEST(InstanceGuard, AnOldLockOfARunningCopyStillHolds) {
    QTemporaryDir dir;
    InstanceGuard first("torvel", dir.path());
    ASSERT_TRUE(first.Claim());
    QFile file(first.LockPath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-3),
                                 QFileDevice::FileModificationTime));
    file.close();
    InstanceGuard second("torvel", dir.path());
    EXPECT_FALSE(second.Claim());
}

// A program that crashed leaves its lock and the address of its socket behind; the next start
// runs and is reached by later ones.
TEST(InstanceGuard, WhatAGoneProgramLeftIsTakenOver) {
    QProcess gone;
    gone.start("true");
    ASSERT_TRUE(gone.waitForStarted(5000));
    const qint64 pid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished(5000));

    QTemporaryDir dir;
    InstanceGuard next("Vantor", dir.path());
    QFile lock(next.LockPath());
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(pid) + "\nVantor\n\n");
    lock.close();
    QFile address(next.AddressPath());
    ASSERT_TRUE(address.open(QIODevice::WriteOnly));
    address.write("@Vantor-gone\n");
    address.close();

    ASSERT_TRUE(next.Claim());
    EXPECT_NE(next.ServerName(), "@Vantor-gone");
    EXPECT_EQ(ModeOf(next.AddressPath()), 0600u);
    QSignalSpy shows(&next, &InstanceGuard::showRequested);
    InstanceGuard later("Vantor", dir.path());
    EXPECT_FALSE(later.Claim());
    EXPECT_TRUE(AskFromElsewhere(later));
    EXPECT_EQ(shows.size(), 1);
}

// Whoever answers, unless it is the running copy, the later start is told "no" in time.
TEST(InstanceGuard, NobodyToAskIsFalseInTime) {
    struct Case {
        const char* name;
        bool lockHeld;      // a running program holds the lock...
        const char* answer; // ...and something not of ours listens at the address and says this
    };
    const Case cases[] = {
        {"no program at all", false, nullptr},
        {"lock held, nobody listening", true, nullptr},
        {"a stranger at the address", true, "what?\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        InstanceGuard later("torvel", dir.path());
        QLockFile held(later.LockPath());
        if (c.lockHeld) {
            ASSERT_TRUE(held.tryLock(0));
        }
        std::unique_ptr<QObject> answering;
        if (c.answer) {
            // A listener that hears the line but is not the program: it answers otherwise.
            const QString name = "@torvel-stranger-" + QString::number(::getpid());
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray bytes = name.mid(1).toUtf8();
            std::memcpy(address.sun_path + 1, bytes.constData(), size_t(bytes.size()));
            ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address),
                             socklen_t(offsetof(sockaddr_un, sun_path) + 1 + bytes.size())),
                      0);
            ASSERT_EQ(::listen(fd, 8), 0);
            auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
            answering.reset(notifier);
            QObject::connect(notifier, &QSocketNotifier::activated, [fd, &c] {
                const int peer = ::accept(fd, nullptr, nullptr);
                if (peer >= 0) {
                    ::send(peer, c.answer, std::strlen(c.answer), MSG_NOSIGNAL);
                    ::close(peer);
                }
            });
            QObject::connect(notifier, &QObject::destroyed, [fd] { ::close(fd); });
            QFile file(later.AddressPath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(name.toUtf8() + '\n');
        }
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(AskFromElsewhere(later, 400));
        EXPECT_LT(timer.elapsed(), 3000);
    }
}

// Only the exact request brings the window forward; any other line, an overlong one or a peer
// that hangs up is answered with nothing and let go, and the program still answers afterwards.
TEST(InstanceGuard, OtherTalkOnTheSocketIsIgnored) {
    QTemporaryDir dir;
    InstanceGuard first("Vantor", dir.path());
    ASSERT_TRUE(first.Claim());
    QSignalSpy shows(&first, &InstanceGuard::showRequested);
    const QByteArray name = first.ServerName().toUtf8();
    ASSERT_TRUE(name.startsWith('@'));

    const QByteArray talks[] = {"hide\n", "show", "show\nshow\n", QByteArray(200, 's'), ""};
    for (const QByteArray& talk : talks) {
        const int fd = ConnectTo(name.constData());
        ASSERT_GE(fd, 0);
        EXPECT_EQ(Talk(fd, talk, true), QByteArray()) << talk.constData();
        ::close(fd);
    }
    EXPECT_EQ(shows.size(), 0);
    InstanceGuard second("Vantor", dir.path());
    EXPECT_TRUE(AskFromElsewhere(second));
    EXPECT_EQ(shows.size(), 1);
}

// Where the lock goes: the runtime folder when it is the user's alone, else a private folder of
// the user; never a place another user made or may enter.
TEST(InstanceGuard, TheLockGoesToAPrivatePlaceOfTheUser) {
    const mode_t umaskBefore = ::umask(022);
    QTemporaryDir root;
    const std::string base = root.path().toStdString();
    const auto path = [&](const std::string& relative) { return base + "/" + relative; };
    const auto setMode = [&](const std::string& relative, mode_t mode) {
        ASSERT_EQ(::chmod(path(relative).c_str(), mode), 0);
    };
    const bool administrator = ::geteuid() == 0;
    for (const char* folder : {"run", "open-run", "their-run", "tmp", "cache"}) {
        ASSERT_EQ(::mkdir(path(folder).c_str(), 0700), 0);
    }
    setMode("open-run", 0755);
    setMode("tmp", 01777);
    if (administrator) {
        ASSERT_EQ(::chown(path("their-run").c_str(), 65534, 65534), 0);
    }
    const unsigned me = userfolders::CurrentUserId();
    const std::string myTemp = "tmp/torvel-" + std::to_string(me);

    const auto choose = [&](const char* runtime, bool temp, unsigned user, QStringList* refused) {
        Places places;
        places.runtime = runtime ? QString::fromStdString(path(runtime)) : QString();
        places.temp = temp ? QString::fromStdString(path("tmp")) : QString();
        places.cache = QString::fromStdString(path("cache"));
        places.user = user;
        const QString chosen = instanceguard::ChooseFolder("torvel", places, refused);
        return chosen.isEmpty() ? std::string() : chosen.toStdString().substr(base.size() + 1);
    };

    struct Case {
        const char* name;
        const char* runtime;
        bool temp;
        std::string expected; // relative to base
    };
    const Case cases[] = {
        {"the runtime folder", "run", true, "run"},
        {"no runtime folder", nullptr, true, myTemp},
        {"a runtime folder open to others", "open-run", true, myTemp},
        {"a runtime folder of another user", administrator ? "their-run" : nullptr, true, myTemp},
        {"no temporary folder either", nullptr, false, "cache/torvel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList refused;
        const std::string chosen = choose(c.runtime, c.temp, me, &refused);
        EXPECT_EQ(chosen, c.expected) << refused.join("; ").toStdString();
        EXPECT_EQ(ModeOf(QString::fromStdString(path(chosen))), 0700u);
    }

    // The folder in the shared place, made first by another user (or opened to others): passed
    // over for the cache, and left as it was.
    if (administrator) {
        ASSERT_EQ(::chown(path(myTemp).c_str(), 65534, 65534), 0);
    } else {
        setMode(myTemp, 0777);
    }
    QStringList refused;
    EXPECT_EQ(choose(nullptr, true, me, &refused), "cache/torvel");
    EXPECT_EQ(refused.size(), 1);
    if (!administrator) {
        EXPECT_EQ(ModeOf(QString::fromStdString(path(myTemp))), 0777u) << "left as it was";
    }
    // Nowhere at all when the cache folder is open too: the program then runs unguarded.
    setMode("cache/torvel", 0755);
    EXPECT_EQ(choose(nullptr, true, me, nullptr), "");

    // Seen as another user, every one of these places belongs to somebody else.
    setMode("cache/torvel", 0700);
    refused.clear();
    EXPECT_EQ(choose("run", true, me + 1, &refused), "");
    EXPECT_EQ(refused.size(), 3) << refused.join("; ").toStdString();
    ::umask(umaskBefore);
}

// Sets environment variables for a scope.
class ScopedEnvironment {
public:
    void Set(const char* name, const QByteArray& value, bool unset = false) {
        saved_.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        if (unset)
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnvironment() {
        for (auto it = saved_.crbegin(); it != saved_.crend(); ++it) {
            if (it->wasSet)
                qputenv(it->name, it->value);
            else
                qunsetenv(it->name);
        }
    }

private:
    struct Saved {
        const char* name;
        QByteArray value;
        bool wasSet;
    };
    QList<Saved> saved_;
};

// As the programs start: no runtime folder, or one too long for a socket's path, and the
// second start still reaches the first.
TEST(InstanceGuard, ASecondStartIsHeardWhereverTheLockIs) {
    QTemporaryDir root;
    const QString base = root.path();
    QString longRuntime = base + "/";
    while (longRuntime.size() < 200)
        longRuntime += "runtime-folder-of-a-long-name/";
    longRuntime.chop(1);
    longRuntime = longRuntime.left(200);
    ASSERT_TRUE(QDir().mkpath(longRuntime));
    ASSERT_EQ(QFile::encodeName(longRuntime).size(), 200);
    ::chmod(QFile::encodeName(longRuntime).constData(), 0700);
    QDir().mkpath(base + "/tmp");
    const QString uid = QString::number(userfolders::CurrentUserId());

    struct Case {
        const char* name;
        QString runtime; // null: unset
        QString expected;
    };
    const Case cases[] = {
        {"no runtime folder", QString(), base + "/tmp/guardtest-" + uid},
        {"an empty one", "", base + "/tmp/guardtest-" + uid},
        {"a relative one", "run", base + "/tmp/guardtest-" + uid},
        {"a runtime folder of 200 bytes", longRuntime, longRuntime},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnvironment environment;
        environment.Set("TMPDIR", QFile::encodeName(base + "/tmp"));
        environment.Set("XDG_RUNTIME_DIR", QFile::encodeName(c.runtime), c.runtime.isNull());
        InstanceGuard first("guardtest");
        EXPECT_EQ(first.Folder(), c.expected);
        ASSERT_TRUE(first.Claim());
        QSignalSpy shows(&first, &InstanceGuard::showRequested);
        InstanceGuard second("guardtest");
        EXPECT_FALSE(second.Claim());
        EXPECT_TRUE(AskFromElsewhere(second));
        EXPECT_EQ(shows.size(), 1);
    }
}

// Many peers that connect and say nothing: the program holds only a few at a time, keeps
// answering its own work and a real second start, and does not spin. Run with a descriptor limit
// that the peers alone would exceed many times over.
TEST(InstanceGuard, TwoThousandIdlePeersCostLittle) {
    constexpr int kPeers = 2000;
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < kPeers + 64 && ::geteuid() != 0)
        GTEST_SKIP() << "the peers need more descriptors than this user may open";

    QTemporaryDir dir;
    InstanceGuard first("Vantor", dir.path());
    ASSERT_TRUE(first.Claim());
    QSignalSpy shows(&first, &InstanceGuard::showRequested);
    const QByteArray name = first.ServerName().toUtf8();
    const int before = OpenDescriptors();
    // The program's own room: about what it uses, and a little more.
    const rlimit tight{rlim_t(before + 64), limit.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t peers = ::fork();
    ASSERT_GE(peers, 0);
    if (peers == 0) {
        // The peers' process: connect, never speak, never close.
        ::close(ready[0]);
        rlimit room{rlim_t(kPeers + 64), rlim_t(kPeers + 64)};
        if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max > room.rlim_max)
            room.rlim_max = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &room);
        int connected = 0;
        for (int i = 0; i < kPeers; ++i)
            connected += ConnectTo(name.constData()) >= 0 ? 1 : 0;
        [[maybe_unused]] const ssize_t written = ::write(ready[1], &connected, sizeof connected);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    int connected = -1;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            pollfd wait{ready[0], POLLIN, 0};
            return ::poll(&wait, 1, 0) == 1 &&
                   ::read(ready[0], &connected, sizeof connected) == sizeof connected;
        },
        60000));
    ::close(ready[0]);
    EXPECT_EQ(connected, kPeers);
    EXPECT_LE(OpenDescriptors(), before + instanceguard::kMaxPeers + 2);

    // A second of the program's own work, with every peer still connected: its timer keeps time
    // and the process is not busy.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(10);
    rusage usageBefore{}, usageAfter{};
    ::getrusage(RUSAGE_SELF, &usageBefore);
    QTest::qWait(1000);
    ::getrusage(RUSAGE_SELF, &usageAfter);
    const auto cpuMs = [](const rusage& u) {
        return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000 +
               (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
    };
    EXPECT_GE(ticks, 50);
    EXPECT_LT(cpuMs(usageAfter) - cpuMs(usageBefore), 300);

    InstanceGuard second("Vantor", dir.path());
    EXPECT_TRUE(AskFromElsewhere(second));
    EXPECT_EQ(shows.size(), 1);
    // The few held peers are let go once their patience is over.
    EXPECT_TRUE(QTest::qWaitFor([&] { return OpenDescriptors() <= before + 1; },
                                instanceguard::kPeerPatienceMs + 3000));

    ::kill(peers, SIGKILL);
    ::waitpid(peers, nullptr, 0);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
}

// Anyone may reach an abstract socket: a process of another user is dropped unheard.
TEST(InstanceGuard, AnotherUsersRequestIsNotHeard) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "becoming another user needs the administrator";
    QTemporaryDir dir;
    InstanceGuard first("Vantor", dir.path());
    ASSERT_TRUE(first.Claim());
    QSignalSpy shows(&first, &InstanceGuard::showRequested);
    const QByteArray name = first.ServerName().toUtf8();

    const pid_t stranger = ::fork();
    ASSERT_GE(stranger, 0);
    if (stranger == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const int fd = ConnectTo(name.constData());
        if (fd < 0)
            ::_exit(3);
        const QByteArray answer = Talk(fd, instanceguard::kShowRequest, false);
        ::_exit(answer.isEmpty() ? 0 : 1);
    }
    int status = -1;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return ::waitpid(stranger, &status, WNOHANG) == stranger; }, 10000));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: answered, 2: could not change user, 3: no connection";
    EXPECT_EQ(shows.size(), 0);
}

// Nor is another user's listener believed: one that took the address and answers "shown" does
// not end a later start as if the running copy had come forward.
TEST(InstanceGuard, AnotherUsersListenerIsNotBelieved) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "becoming another user needs the administrator";
    QTemporaryDir dir;
    InstanceGuard later("Vantor", dir.path());
    QLockFile held(later.LockPath());
    ASSERT_TRUE(held.tryLock(0));
    const QByteArray name = "@Vantor-impostor-" + QByteArray::number(::getpid());
    QFile address(later.AddressPath());
    ASSERT_TRUE(address.open(QIODevice::WriteOnly));
    address.write(name + '\n');
    address.close();

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t impostor = ::fork();
    ASSERT_GE(impostor, 0);
    if (impostor == 0) {
        // Another user listens at the address and says "shown" to everybody.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un where{};
        where.sun_family = AF_UNIX;
        std::memcpy(where.sun_path + 1, name.constData() + 1, size_t(name.size() - 1));
        if (::bind(fd, reinterpret_cast<sockaddr*>(&where),
                   socklen_t(offsetof(sockaddr_un, sun_path) + size_t(name.size()))) != 0 ||
            ::listen(fd, 8) != 0)
            ::_exit(3);
        [[maybe_unused]] const ssize_t written = ::write(ready[1], "x", 1);
        for (;;) {
            const int peer = ::accept(fd, nullptr, nullptr);
            ::send(peer, instanceguard::kShownAnswer, std::strlen(instanceguard::kShownAnswer),
                   MSG_NOSIGNAL);
            ::close(peer);
        }
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the impostor did not listen";
    ::close(ready[0]);
    // Reached directly, it does answer; the later start does not take its word.
    const int fd = ConnectTo(name.constData());
    ASSERT_GE(fd, 0);
    EXPECT_EQ(Talk(fd, instanceguard::kShowRequest, false), instanceguard::kShownAnswer);
    ::close(fd);
    EXPECT_FALSE(AskFromElsewhere(later, 500));
    ::kill(impostor, SIGKILL);
    ::waitpid(impostor, nullptr, 0);
}

} // namespace
