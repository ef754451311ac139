#include "singleinstance.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

} // namespace
