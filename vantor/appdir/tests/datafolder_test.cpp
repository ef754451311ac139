#include "appdir.h"
#include "datafolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using vantor::DataFolderFacts;
using vantor::DataFolders;

// ---- The rule -------------------------------------------------------------------------------

struct RuleCase {
    const char* name;
    DataFolderFacts facts;
    DataFolders expected;
};

DataFolderFacts facts(bool writable, bool portable, const char* dataHome, const char* configHome,
                      bool windows = false) {
    DataFolderFacts f;
    f.appDir = QStringLiteral("/opt/vantor/bin/");
    f.windows = windows;
    f.programNoteDbWritable = writable;
    f.portableMarker = portable;
    f.home = QStringLiteral("/home/lilei");
    f.xdgDataHome = QString::fromUtf8(dataHome);
    f.xdgConfigHome = QString::fromUtf8(configHome);
    return f;
}

DataFolders folders(const char* notes, const char* settings, bool programFolder) {
    return {QString::fromUtf8(notes), QString::fromUtf8(settings), programFolder};
}

class DataFolderRule : public testing::TestWithParam<RuleCase> {};

TEST_P(DataFolderRule, PicksTheFolders) {
    const RuleCase& c = GetParam();
    const DataFolders got = vantor::ChooseDataFolders(c.facts);
    EXPECT_EQ(got.notes, c.expected.notes);
    EXPECT_EQ(got.settings, c.expected.settings);
    EXPECT_EQ(got.programFolder, c.expected.programFolder);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataFolderRule,
    testing::Values(
        RuleCase{"WritableProgramFolder", facts(true, false, "/x/data", "/x/config"),
                 folders("/opt/vantor/bin/", "/opt/vantor/bin/", true)},
        RuleCase{"ReadOnlyProgramFolder", facts(false, false, "/x/data", "/x/config/"),
                 folders("/x/data/vantor/", "/x/config/vantor/", false)},
        RuleCase{"PortableMarker", facts(false, true, "/x/data", "/x/config"),
                 folders("/opt/vantor/bin/", "/opt/vantor/bin/", true)},
        RuleCase{"NoXdgVariables", facts(false, false, "", ""),
                 folders("/home/lilei/.local/share/vantor/", "/home/lilei/.config/vantor/", false)},
        RuleCase{"RelativeXdgVariablesAreIgnored", facts(false, false, "data", "./config"),
                 folders("/home/lilei/.local/share/vantor/", "/home/lilei/.config/vantor/", false)},
        RuleCase{"WindowsKeepsTheProgramFolder", facts(false, false, "/x/data", "/x/config", true),
                 folders("/opt/vantor/bin/", "/opt/vantor/bin/", true)}),
    [](const testing::TestParamInfo<RuleCase>& info) { return info.param.name; });

// ---- Copying the template -------------------------------------------------------------------

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(content), content.size());
}

class NoteDbTemplate : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        templatePath_ = path("usr/share/vantor/note.db");
        // Bigger than one read, so that the copy takes several.
        templateContent_ = QByteArray(200 * 1024, 'n') + QByteArrayLiteral("end");
        write(templatePath_, templateContent_);
        target_ = path("home/.local/share/vantor/note.db");
    }

    QString path(const char* relative) const { return root_.filePath(QString::fromUtf8(relative)); }
    QStringList entries(const QString& folder) const {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir root_;
    QString templatePath_;
    QByteArray templateContent_;
    QString target_;
};

TEST_F(NoteDbTemplate, IsCopiedWhenTheUserHasNoNoteDb) {
    EXPECT_EQ(vantor::ProvideNoteDb(target_, {path("missing/note.db"), templatePath_}), QString());
    EXPECT_EQ(contentOf(target_), templateContent_);
    EXPECT_EQ(entries(QFileInfo(target_).absolutePath()), QStringList{QStringLiteral("note.db")});
}

TEST_F(NoteDbTemplate, NeverOverwritesTheUsersNoteDb) {
    write(target_, "the user's memos");
    EXPECT_EQ(vantor::ProvideNoteDb(target_, {templatePath_}), QString());
    EXPECT_EQ(contentOf(target_), QByteArray("the user's memos"));
}

TEST_F(NoteDbTemplate, MissingTemplateIsNamedAndNothingIsMade) {
    const QString problem = vantor::ProvideNoteDb(target_, {path("nowhere/note.db")});
    EXPECT_TRUE(problem.contains(path("nowhere/note.db"))) << qPrintable(problem);
    EXPECT_FALSE(QFileInfo::exists(target_));
}

TEST_F(NoteDbTemplate, FolderThatCannotBeMadeIsReported) {
    write(path("home/.local/share/vantor"), "a file where the folder belongs");
    EXPECT_FALSE(vantor::ProvideNoteDb(target_, {templatePath_}).isEmpty());
    EXPECT_EQ(contentOf(path("home/.local/share/vantor")),
              QByteArray("a file where the folder belongs"));
}

TEST_F(NoteDbTemplate, CopyFailingHalfWayLeavesNothingBehind) {
    // The process may write no file bigger than 64 KiB: the copy fails after its first chunk.
    QDir().mkpath(QFileInfo(target_).absolutePath());
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString problem = vantor::ProvideNoteDb(target_, {templatePath_});
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_TRUE(problem.contains(QStringLiteral("无法写入"))) << qPrintable(problem);
    EXPECT_FALSE(QFileInfo::exists(target_));
    EXPECT_EQ(entries(QFileInfo(target_).absolutePath()), QStringList());
}

// ---- The running program --------------------------------------------------------------------

// An installed layout in a temporary root, with the environment pointed into it.
class InstalledProgram : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        QDir().mkpath(path("usr/bin"));
        write(path("usr/share/vantor/note.db"), "empty template");
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS"})
            saved_.emplace_back(name, qgetenv(name));
        qputenv("XDG_DATA_HOME", path("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", path("config").toUtf8());
        qputenv("XDG_DATA_DIRS", path("nowhere").toUtf8());
        vantor::SetAppDirForTesting(path("usr/bin"), /*dataFolderToo=*/false);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
        vantor::InitAppDir();
    }

    QString path(const char* relative) const { return root_.filePath(QString::fromUtf8(relative)); }

    QTemporaryDir root_;
    std::vector<std::pair<const char*, QByteArray>> saved_;
    // What NoteDbFile told of problems.
    QStringList told_;
    const vantor::NoteDbProblemTeller tell_ = [this](const QString& problem) { told_ << problem; };
};

TEST_F(InstalledProgram, FirstUseCopiesTheTemplateIntoTheUsersDataFolder) {
    const mode_t mask = ::umask(022);
    EXPECT_EQ(vantor::NoteDbFile(tell_), path("data/vantor/note.db"));
    ::umask(mask);
    EXPECT_EQ(contentOf(path("data/vantor/note.db")), QByteArray("empty template"));
    // The user's memo book is private even though the umask lets others read new files.
    EXPECT_EQ(QFile::permissions(path("data/vantor/note.db")),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(vantor::SettingsFolder(), path("config/vantor/"));
    EXPECT_TRUE(QFileInfo(path("config/vantor")).isDir());
    EXPECT_TRUE(told_.isEmpty());
}

// Under the usual umask, the folders made for the user's data are the user's alone, and so are
// folders an earlier version left open.
TEST_F(InstalledProgram, TheUsersFoldersArePrivateWhateverTheUmask) {
    const mode_t umaskBefore = ::umask(022);
    const auto modeOf = [](const QString& folder) {
        struct stat info {};
        EXPECT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
        return info.st_mode & 07777;
    };
    EXPECT_EQ(vantor::NoteDbFile(tell_), path("data/vantor/note.db"));
    EXPECT_EQ(vantor::SettingsFolder(), path("config/vantor/"));
    for (const char* folder : {"data", "data/vantor", "config", "config/vantor"})
        EXPECT_EQ(modeOf(path(folder)), 0700u) << folder;

    for (const char* folder : {"data/vantor", "config/vantor"})
        ::chmod(QFile::encodeName(path(folder)).constData(), 0755);
    vantor::NoteDbFile(tell_);
    vantor::SettingsFolder();
    for (const char* folder : {"data/vantor", "config/vantor"})
        EXPECT_EQ(modeOf(path(folder)), 0700u) << folder;
    ::umask(umaskBefore);
}

TEST_F(InstalledProgram, TemplateThatCannotBeFoundIsToldOnceNamingTheFolder) {
    QFile::remove(path("usr/share/vantor/note.db"));
    EXPECT_EQ(vantor::NoteDbFile(tell_), path("data/vantor/note.db"));
    EXPECT_EQ(vantor::NoteDbFile(tell_), path("data/vantor/note.db"));
    ASSERT_EQ(told_.size(), 1);
    EXPECT_TRUE(told_[0].contains(path("data/vantor/"))) << qPrintable(told_[0]);
    EXPECT_FALSE(QFileInfo::exists(path("data/vantor/note.db")));
}

TEST_F(InstalledProgram, ProgramFolderWinsWithItsOwnNoteDbOrTheMarker) {
    write(path("usr/bin/note.db"), "portable memos");
    EXPECT_EQ(vantor::NoteDbFile(tell_), path("usr/bin/note.db"));
    EXPECT_EQ(vantor::SettingsFolder(), path("usr/bin/"));
    QFile::remove(path("usr/bin/note.db"));
    write(path("usr/bin/portable"), "");
    EXPECT_EQ(vantor::NoteDbFile(tell_), path("usr/bin/note.db"));
    EXPECT_FALSE(QFileInfo::exists(path("data/vantor/note.db")));
}

TEST_F(InstalledProgram, TemplatePlacesRunFromTheProgramThenTheDataDirs) {
    qputenv("XDG_DATA_DIRS", "/opt/share:relative:/usr/share/");
    EXPECT_EQ(
        vantor::NoteDbTemplatePlaces(path("usr/bin/")),
        (QStringList{path("usr/share/vantor/note.db"), QStringLiteral("/opt/share/vantor/note.db"),
                     QStringLiteral("/usr/share/vantor/note.db")}));
}

} // namespace
