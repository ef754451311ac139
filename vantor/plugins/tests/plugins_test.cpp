// Where the program's plugins come from: the first folder that holds one is the answer, a copy
// there that cannot be loaded is reported by its own failure, and the build's folder is searched
// only when a test run names it.
#include "appdir.h"
#include "plugins.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Whether a library whose path contains `part` is mapped into this process.
bool Mapped(const QString& part) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(part.toUtf8());
}

void PutBroken(const QString& folder) {
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/libvantor_network.so"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a library\n");
}

class PluginSearch : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(prefix.isValid());
        bin = prefix.path() + QStringLiteral("/bin");
        QDir().mkpath(bin);
        vantor::SetAppDirForTesting(bin, false);
        installed = vantor::PluginFolders().value(1);
    }
    void TearDown() override {
        qputenv("VANTOR_PLUGIN_DIR_FOR_TESTS", build.toUtf8());
        vantor::InitAppDir();
    }

    const QString build = qEnvironmentVariable("VANTOR_PLUGIN_DIR_FOR_TESTS");
    QTemporaryDir prefix; // an install tree: <prefix>/bin and its library folder
    QString bin;
    QString installed;
};

TEST_F(PluginSearch, AnInstalledProgramLooksBesideItselfAndInItsInstallTreeOnly) {
    ASSERT_FALSE(build.isEmpty()) << "the tests' main names the build's plugin folder";
    qunsetenv("VANTOR_PLUGIN_DIR_FOR_TESTS");
    const QStringList folders = vantor::PluginFolders();
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(folders[0], bin);
    EXPECT_TRUE(folders[1].startsWith(prefix.path() + QStringLiteral("/lib/")))
        << folders[1].toStdString();
    EXPECT_TRUE(folders[1].endsWith(QStringLiteral("/vantor/plugins"))) << folders[1].toStdString();

    qputenv("VANTOR_PLUGIN_DIR_FOR_TESTS", build.toUtf8());
    EXPECT_EQ(vantor::PluginFolders(), folders + QStringList{QDir::cleanPath(build)});
}

TEST_F(PluginSearch, TheFirstCopyFoundIsTheAnswerEvenWhenItFails) {
    const QString fileName = QStringLiteral("libvantor_network.so");
    struct Case {
        const char* what;
        bool brokenBeside;
        bool brokenInstalled;
        bool testRun;
        QString reported; // a path the error names
    };
    const Case cases[] = {
        {"broken in the install tree, good in the build", false, true, true,
         installed + u'/' + fileName},
        {"broken beside the program, good in the build", true, false, true, bin + u'/' + fileName},
        {"broken in both places", true, true, false, bin + u'/' + fileName},
        {"nowhere, not a test run", false, false, false, installed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(bin).removeRecursively();
        QDir(installed).removeRecursively();
        QDir().mkpath(bin);
        if (c.brokenBeside)
            PutBroken(bin);
        if (c.brokenInstalled)
            PutBroken(installed);
        if (c.testRun)
            qputenv("VANTOR_PLUGIN_DIR_FOR_TESTS", build.toUtf8());
        else
            qunsetenv("VANTOR_PLUGIN_DIR_FOR_TESTS");

        QString error;
        EXPECT_EQ(vantor::LoadPlugin(QStringLiteral("vantor_network"), &error), nullptr);
        EXPECT_TRUE(error.contains(c.reported)) << error.toStdString();
        EXPECT_FALSE(error.contains(build)) << error.toStdString();
        EXPECT_FALSE(Mapped(build + u'/' + fileName)) << "another copy was loaded";
    }
}

TEST_F(PluginSearch, ATestRunFindsTheBuildsPlugins) {
    QString error;
    QObject* instance = vantor::LoadPlugin(QStringLiteral("vantor_network"), &error);
    EXPECT_NE(instance, nullptr) << error.toStdString();
    EXPECT_TRUE(Mapped(QDir::cleanPath(build) + QStringLiteral("/libvantor_network.so")));
}

} // namespace
