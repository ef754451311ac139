#include "autostart.h"
#include "autostart_data.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using vantor::settings::XdgAutoStart;

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(XdgAutoStartTest, EntryComesAndGoesWithTheSwitch) {
    QTemporaryDir home;
    const QString folder = home.filePath(u8("config/autostart")); // made on first use
    XdgAutoStart autostart(u8("/opt/my programs/Vantor"), folder);
    EXPECT_EQ(autostart.EntryPath(), folder + u8("/Vantor.desktop"));

    QString error;
    EXPECT_FALSE(autostart.IsEnabled());
    EXPECT_TRUE(autostart.Disable(&error)) << "nothing to remove is no failure";
    ASSERT_TRUE(autostart.Enable(&error)) << error.toStdString();
    EXPECT_TRUE(autostart.IsEnabled());
    const QString entry = readText(autostart.EntryPath());
    EXPECT_TRUE(entry.startsWith(u8("[Desktop Entry]\n")));
    EXPECT_TRUE(entry.contains(u8("\nExec=\"/opt/my programs/Vantor\"\n"))) << entry.toStdString();
    EXPECT_TRUE(entry.contains(u8("\nType=Application\n")));
    ASSERT_TRUE(autostart.Enable(&error)) << "enabling twice replaces the entry";
    EXPECT_EQ(readText(autostart.EntryPath()), entry);
    ASSERT_TRUE(autostart.Disable(&error));
    EXPECT_FALSE(QFileInfo::exists(autostart.EntryPath()));
    EXPECT_FALSE(autostart.IsEnabled());
}

TEST(XdgAutoStartTest, ReportsWhatItCouldNotDo) {
    QTemporaryDir home;
    QFile blocker(home.filePath(u8("autostart")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    XdgAutoStart blocked(u8("/usr/bin/Vantor"), blocker.fileName());
    QString error;
    EXPECT_FALSE(blocked.Enable(&error));
    EXPECT_FALSE(error.isEmpty());

    // An entry that is a folder cannot be removed as a file.
    ASSERT_TRUE(QDir(home.path()).mkpath(u8("other/Vantor.desktop/x")));
    XdgAutoStart stuck(u8("/usr/bin/Vantor"), home.filePath(u8("other")));
    error.clear();
    EXPECT_FALSE(stuck.Disable(&error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(XdgAutoStartTest, FolderFollowsXdgConfigHome) {
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    struct Case {
        const char* value;
        QString folder;
    } cases[] = {
        {"/tmp/cfg", u8("/tmp/cfg/autostart")},
        {"", QDir::homePath() + u8("/.config/autostart")},
        {"relative/cfg", QDir::homePath() + u8("/.config/autostart")},
    };
    for (const Case& c : cases) {
        qputenv("XDG_CONFIG_HOME", c.value);
        EXPECT_EQ(XdgAutoStart::DefaultFolder(), c.folder) << c.value;
    }
    qputenv("XDG_CONFIG_HOME", saved);
}

TEST(XdgAutoStartTest, ExecQuotesEveryPath) {
    struct Case {
        const char* path;
        const char* quoted; // as written in the file
    } cases[] = {
        {"/usr/bin/Vantor", R"("/usr/bin/Vantor")"},
        {"/home/li/my apps/Vantor", R"("/home/li/my apps/Vantor")"},
        {"/a\"b/Vantor", R"("/a\\"b/Vantor")"},
        {"/a$HOME`x`/Vantor", R"("/a\\$HOME\\`x\\`/Vantor")"},
        {"/a\\b/Vantor", R"("/a\\\\b/Vantor")"},
        {"/100%/Vantor", R"("/100%%/Vantor")"},
        {"/日历/Vantor", R"("/日历/Vantor")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XdgAutoStart::QuoteExecArgument(u8(c.path)), u8(c.quoted)) << c.path;
}

// The desktop's own checker accepts the entry, whatever the path holds.
TEST(XdgAutoStartTest, EntryPassesTheDesktopFileValidator) {
    const QString validator = QStandardPaths::findExecutable(u8("desktop-file-validate"));
    if (validator.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed";
    QTemporaryDir dir;
    for (const char* path : {"/opt/my programs/Vantor", "/a\"$`\\%b/日历 程序/Vantor"}) {
        XdgAutoStart autostart(u8(path), dir.path());
        QString error;
        ASSERT_TRUE(autostart.Enable(&error));
        QProcess check;
        check.start(validator, {autostart.EntryPath()});
        ASSERT_TRUE(check.waitForFinished(20000));
        EXPECT_EQ(check.exitCode(), 0) << path << "\n"
                                       << check.readAllStandardOutput().toStdString();
    }
}

TEST(RunValueDataTest, QuotedProgramPathWithExe) {
    struct Case {
        const char* module;
        const char* data;
    } cases[] = {
        {"C:\\Program Files\\Vantor\\Vantor.exe", "\"C:\\Program Files\\Vantor\\Vantor.exe\""},
        {"D:\\Vantor.EXE", "\"D:\\Vantor.exe\""},
        {"C:\\My.Tools\\Vantor", "\"C:\\My.Tools\\Vantor.exe\""},
        {"\\\\server\\share\\v\\Vantor.exe", "\"\\\\server\\share\\v\\Vantor.exe\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vantor::winreg::RunValueData(c.module), c.data) << c.module;
}

} // namespace
