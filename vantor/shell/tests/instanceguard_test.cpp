// One Vantor per user: a second start hands over to the running one, which brings its main
// window forward, from the strip if need be. Two Vantor windows used to stand on top of each
// other.

#include "instanceguard.h"
#include "mainfrm.h"
#include "messages.h"
#include "shell.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using vantor::InstanceGuard;

namespace {

// Asks as a second start would, from another thread, while this one keeps answering.
bool AskFromElsewhere(const InstanceGuard& second, int timeoutMs = 5000) {
    std::atomic<int> result{-1};
    std::thread asker([&] { result = second.AskRunningToShow(timeoutMs) ? 1 : 0; });
    const bool done = QTest::qWaitFor([&] { return result >= 0; }, timeoutMs + 2000);
    asker.join();
    return done && result == 1;
}

TEST(InstanceGuard, TheFirstRunsALaterOneAsksItToShow) {
    QTemporaryDir dir;
    InstanceGuard first(dir.filePath("run")); // the folder is made on demand
    ASSERT_TRUE(first.Claim());
    EXPECT_TRUE(first.Claim()); // claiming again is harmless
    QSignalSpy shows(&first, &InstanceGuard::showRequested);

    InstanceGuard second(dir.filePath("run"));
    EXPECT_FALSE(second.Claim());
    EXPECT_TRUE(AskFromElsewhere(second));
    EXPECT_EQ(shows.size(), 1);
    EXPECT_TRUE(AskFromElsewhere(second));
    EXPECT_EQ(shows.size(), 2);
}

TEST(InstanceGuard, NobodyToAskIsToldNotWaitedForEver) {
    QTemporaryDir dir;
    InstanceGuard alone(dir.path());
    EXPECT_FALSE(alone.AskRunningToShow(300));
}

// A program that crashed leaves its lock and its socket behind; the next start runs.
TEST(InstanceGuard, WhatAGoneProgramLeftIsTakenOver) {
    QProcess gone;
    gone.start("true");
    ASSERT_TRUE(gone.waitForStarted(5000));
    const qint64 pid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished(5000));

    QTemporaryDir dir;
    InstanceGuard next(dir.path());
    QFile lock(next.LockPath());
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(pid) + "\nVantor\n\n");
    lock.close();
    QFile socket(next.ServerName());
    ASSERT_TRUE(socket.open(QIODevice::WriteOnly));
    socket.close();

    ASSERT_TRUE(next.Claim());
    QSignalSpy shows(&next, &InstanceGuard::showRequested);
    InstanceGuard later(dir.path());
    EXPECT_FALSE(later.Claim());
    EXPECT_TRUE(AskFromElsewhere(later));
    EXPECT_EQ(shows.size(), 1);
}

// Only the exact request brings the window forward; any other line, an overlong one or a peer
// that hangs up is answered with nothing and let go, and the program still answers afterwards.
TEST(InstanceGuard, OtherTalkOnTheSocketIsIgnored) {
    QTemporaryDir dir;
    InstanceGuard first(dir.path());
    ASSERT_TRUE(first.Claim());
    QSignalSpy shows(&first, &InstanceGuard::showRequested);

    const QByteArray path = QFile::encodeName(first.ServerName());
    const QByteArray talks[] = {"hide\n", "show", "show\nshow\n", QByteArray(200, 's'), ""};
    for (const QByteArray& talk : talks) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::send(fd, talk.constData(), size_t(talk.size()), MSG_NOSIGNAL), talk.size());
        ::shutdown(fd, SHUT_WR);
        // The program closes its end without an answer.
        QByteArray answer;
        char bytes[16];
        ssize_t got = 0;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                got = ::recv(fd, bytes, sizeof bytes, MSG_DONTWAIT);
                if (got > 0)
                    answer.append(bytes, got);
                return got == 0;
            },
            5000))
            << talk.constData();
        EXPECT_EQ(answer, QByteArray()) << talk.constData();
        ::close(fd);
    }
    EXPECT_EQ(shows.size(), 0);
    InstanceGuard second(dir.path());
    EXPECT_TRUE(AskFromElsewhere(second));
    EXPECT_EQ(shows.size(), 1);
}

// What the running program does when asked: its main window forward, re-created from the strip
// when it had been closed, restored when it had been minimised.
TEST(InstanceGuard, TheRunningProgramBringsItsWindowForward) {
    vantor::SetMessageSink([](const vantor::MessageRecord&) {});
    QTemporaryDir dir;
    vantor::Shell shell;
    InstanceGuard first(dir.path());
    ASSERT_TRUE(first.Claim());
    QObject::connect(&first, &InstanceGuard::showRequested, &shell, &vantor::Shell::BringForward);
    InstanceGuard second(dir.path());

    QPointer<vantor::mainfrm> w = shell.ShowMain();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    w->close();
    QTRY_VERIFY(w.isNull());
    ASSERT_NE(shell.Float(), nullptr);
    ASSERT_TRUE(AskFromElsewhere(second));
    QTRY_VERIFY(shell.Float() == nullptr);
    ASSERT_NE(shell.Main(), nullptr);
    EXPECT_TRUE(shell.Main()->isVisible());

    w = shell.Main();
    w->showMinimized();
    QTRY_VERIFY(!w->isVisible());
    ASSERT_TRUE(AskFromElsewhere(second));
    QTRY_VERIFY(shell.Float() == nullptr);
    EXPECT_EQ(shell.Main(), w.data()); // the same window
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isMinimized());

    // Asked while the window is up: it stays the one window.
    ASSERT_TRUE(AskFromElsewhere(second));
    EXPECT_EQ(shell.Main(), w.data());
    EXPECT_EQ(shell.Float(), nullptr);
    vantor::SetMessageSink({});
}

// The programs themselves: a second Vantor against a running one ends at once and leaves the
// first running; once the first has ended, the next start runs.
TEST(InstanceGuard, ASecondVantorEndsAndTheFirstRunsOn) {
    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    const auto start = [&](QProcess& p) {
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral(VANTOR_PATH), {});
        return p.waitForStarted(10000);
    };
    const QString socket = runtime.filePath("Vantor.socket");

    QProcess first;
    ASSERT_TRUE(start(first));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, 20000))
        << "the first Vantor never listened";

    QProcess second;
    ASSERT_TRUE(start(second));
    ASSERT_TRUE(second.waitForFinished(15000)) << "a second Vantor kept running";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    first.terminate();
    ASSERT_TRUE(first.waitForFinished(10000));

    // Ended without a word (as by a crash), it left its lock and socket; the next one runs.
    QProcess third;
    ASSERT_TRUE(start(third));
    const auto holder = [&] {
        QFile lock(runtime.filePath("Vantor.lock"));
        return lock.open(QIODevice::ReadOnly) ? lock.readLine().trimmed().toLongLong() : 0;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return holder() == third.processId(); }, 20000));
    EXPECT_EQ(third.state(), QProcess::Running);
    third.terminate();
    third.waitForFinished(10000);
}

} // namespace
