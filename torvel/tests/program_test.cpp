#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The real program starts, shows its window and, with TORVEL_QUIT_AFTER_SHOW=1, ends by itself
// right after: the switch the start-up benchmark relies on.
TEST(TorvelProgram, StartsShowsAndQuitsWhenAsked) {
    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("TORVEL_QUIT_AFTER_SHOW", "1");
    env.insert("VANTOR_TEST", "1");
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + runtime.filePath("no-bus"));
    QProcess torvel;
    torvel.setProcessEnvironment(env);
    torvel.start(TORVEL_BINARY, {});
    ASSERT_TRUE(torvel.waitForStarted(10'000));
    ASSERT_TRUE(torvel.waitForFinished(30'000)) << "did not quit after showing its window";
    EXPECT_EQ(torvel.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(torvel.exitCode(), 0);
    // It held its lock and the address of its socket in the runtime folder and removed both on the
    // way out.
    EXPECT_FALSE(QFile::exists(runtime.filePath("torvel.lock")));
    EXPECT_FALSE(QFile::exists(runtime.filePath("torvel.address")));
}

// A second start of the real program against a running one: it reaches the running one and
// ends at once, without a box (a box would keep it waiting here), and the first runs on.
TEST(TorvelProgram, SecondStartEndsAndLeavesTheFirstRunning) {
    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("VANTOR_TEST", "1");
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + runtime.filePath("no-bus"));
    env.remove("TORVEL_QUIT_AFTER_SHOW");
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(TORVEL_BINARY, {});
    ASSERT_TRUE(first.waitForStarted(10'000));
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(runtime.filePath("torvel.address")) && waited.elapsed() < 30'000)
        QThread::msleep(50);
    ASSERT_TRUE(QFile::exists(runtime.filePath("torvel.address"))) << "the first never listened";

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(TORVEL_BINARY, {});
    ASSERT_TRUE(second.waitForStarted(10'000));
    const bool ended = second.waitForFinished(30'000);
    if (!ended)
        second.kill();
    EXPECT_TRUE(ended) << "the second start is still there: it shows a box or a window";
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    first.terminate();
    if (!first.waitForFinished(10'000))
        first.kill();
}

} // namespace
