#include <QProcess>
#include <QTemporaryDir>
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
    // It held its lock in the runtime folder and released it on the way out.
    EXPECT_FALSE(QFile::exists(runtime.filePath("torvel.lock")));
}

} // namespace
