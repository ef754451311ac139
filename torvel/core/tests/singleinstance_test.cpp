#include "singleinstance.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <future>

using torvel::SingleInstance;

namespace {

TEST(SingleInstance, SecondClaimFailsWhileTheFirstHolds) {
    QTemporaryDir dir;
    const QString path = dir.filePath("run/torvel.lock"); // the folder is made on demand
    SingleInstance first(path);
    ASSERT_TRUE(first.TryClaim());
    EXPECT_TRUE(first.TryClaim()); // claiming again is harmless

    SingleInstance second(path);
    EXPECT_FALSE(second.TryClaim());
    EXPECT_TRUE(first.Claimed());
    EXPECT_TRUE(QFile::exists(path));
}

// A running instance keeps its lock for days; age alone must not let a second one in.
TEST(SingleInstance, OldLockOfARunningInstanceStillHolds) {
    QTemporaryDir dir;
    const QString path = dir.filePath("torvel.lock");
    SingleInstance first(path);
    ASSERT_TRUE(first.TryClaim());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    file.close();

    SingleInstance second(path);
    EXPECT_FALSE(second.TryClaim());
}

// A lock left behind by an instance that crashed is taken over at once.
TEST(SingleInstance, LockOfAGoneProcessIsTakenOver) {
    QProcess gone;
    qint64 pid = 0;
    QObject::connect(&gone, &QProcess::started, [&] { pid = gone.processId(); });
    gone.start("true");
    ASSERT_TRUE(gone.waitForFinished(5000));
    ASSERT_GT(pid, 0);

    QTemporaryDir dir;
    const QString path = dir.filePath("torvel.lock");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::number(pid) + "\ntorvel\n\n");
    file.close();

    SingleInstance next(path);
    EXPECT_TRUE(next.TryClaim());
}

// A later start asks from its own process; here from a thread of its own, so that the running
// instance's event loop (this thread's) can answer meanwhile.
std::future<bool> AskFromElsewhere(const QString& path, int timeoutMs) {
    return std::async(std::launch::async, [path, timeoutMs] {
        return SingleInstance(path).AskRunningToShow(timeoutMs);
    });
}

bool WaitFor(std::future<bool>& answer) {
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        10'000));
    return answer.get();
}

TEST(SingleInstance, ALaterStartAsksTheRunningOneToShowItself) {
    QTemporaryDir dir;
    const QString path = dir.filePath("torvel.lock");
    SingleInstance running(path);
    ASSERT_TRUE(running.TryClaim());
    EXPECT_EQ(running.SocketPath(), dir.filePath("torvel.socket"));
    QSignalSpy asked(&running, &SingleInstance::ShowRequested);

    for (int start = 1; start <= 2; ++start) {
        auto answer = AskFromElsewhere(path, 5000);
        EXPECT_TRUE(WaitFor(answer)) << "start " << start;
        EXPECT_EQ(asked.count(), start);
    }
}

TEST(SingleInstance, NobodyToAskIsFalse) {
    struct Case {
        const char* name;
        bool lockHeld;        // a running program holds the lock...
        bool somebodyListens; // ...and something answers on the socket that is not torvel
    };
    const Case cases[] = {
        {"lock held, nobody listening", true, false},
        {"no program at all", false, false},
        {"a stranger on the socket", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("torvel.lock");
        QLockFile held(path);
        if (c.lockHeld) {
            ASSERT_TRUE(held.tryLock(0));
        }
        QLocalServer stranger;
        if (c.somebodyListens) {
            ASSERT_TRUE(stranger.listen(dir.filePath("torvel.socket")));
            QObject::connect(&stranger, &QLocalServer::newConnection, [&] {
                QLocalSocket* s = stranger.nextPendingConnection();
                QObject::connect(s, &QLocalSocket::readyRead, [s] {
                    s->readAll();
                    s->write("what?\n");
                });
            });
        }
        QElapsedTimer timer;
        timer.start();
        auto answer = AskFromElsewhere(path, 400);
        EXPECT_FALSE(WaitFor(answer));
        EXPECT_LT(timer.elapsed(), 5000);
    }
}

// A socket left behind by an instance that crashed does not stop the next one from listening.
TEST(SingleInstance, ASocketLeftBehindIsReplaced) {
    QTemporaryDir dir;
    const QString path = dir.filePath("torvel.lock");
    QFile leftover(dir.filePath("torvel.socket"));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();

    SingleInstance running(path);
    ASSERT_TRUE(running.TryClaim());
    QSignalSpy asked(&running, &SingleInstance::ShowRequested);
    auto answer = AskFromElsewhere(path, 5000);
    EXPECT_TRUE(WaitFor(answer));
    EXPECT_EQ(asked.count(), 1);
}

} // namespace
