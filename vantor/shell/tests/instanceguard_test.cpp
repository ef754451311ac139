// One Vantor per user: a second start hands over to the running one, which brings its main
// window forward, from the strip if need be. Two Vantor windows used to stand on top of each
// other. The guard itself is tested beside its code in common/instanceguard.

#include "askfromelsewhere.h"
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

using instanceguard::InstanceGuard;
using instanceguard::testing::AskFromElsewhere;

namespace {

// What the running program does when asked: its main window forward, re-created from the strip
// when it had been closed, restored when it had been minimised.
TEST(InstanceGuard, TheRunningProgramBringsItsWindowForward) {
    vantor::SetMessageSink([](const vantor::MessageRecord&) {});
    QTemporaryDir dir;
    vantor::Shell shell;
    InstanceGuard first("Vantor", dir.path());
    ASSERT_TRUE(first.Claim());
    QObject::connect(&first, &InstanceGuard::showRequested, &shell, &vantor::Shell::BringForward);
    InstanceGuard second("Vantor", dir.path());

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
    // The address of its socket is written once it listens.
    const QString address = runtime.filePath("Vantor.address");

    QProcess first;
    ASSERT_TRUE(start(first));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(address); }, 20000))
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
