#include "userfolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using userfolders::Base;
using userfolders::BaseFolderFrom;
using userfolders::Loose;
using userfolders::MakePrivateFolder;

namespace {

TEST(BaseFolder, TheVariableWhenAbsoluteElseTheDefaultUnderHome) {
    struct Case {
        Base base;
        const char* variable;
        const char* expected;
    };
    const Case cases[] = {
        {Base::Data, "", "/home/u/.local/share"},
        {Base::Data, "data", "/home/u/.local/share"},
        {Base::Data, "/srv/data/", "/srv/data"},
        {Base::Config, "", "/home/u/.config"},
        {Base::Config, "./cfg", "/home/u/.config"},
        {Base::Config, "/etc/u", "/etc/u"},
        {Base::Cache, "", "/home/u/.cache"},
        {Base::Cache, "/var/cache/u", "/var/cache/u"},
        {Base::Runtime, "", ""},
        {Base::Runtime, "run", ""},
        {Base::Runtime, "/run/user/1000", "/run/user/1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        EXPECT_EQ(BaseFolderFrom(c.base, c.variable, "/home/u"), QString(c.expected));
    }
}

mode_t modeOf(const QString& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

// Under the usual umask, folders made on the way and tightened ones are the owner's alone;
// places that are not ours, or were open before, are refused and left as they were.
TEST(PrivateFolder, OnlyTheOwnerMayEnterWhateverTheUmask) {
    const mode_t umaskBefore = ::umask(022);
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString base = root.path();
    const unsigned me = userfolders::CurrentUserId();

    // Made from nothing, two levels deep.
    QString problem;
    ASSERT_TRUE(MakePrivateFolder(base + "/made/deeper", &problem)) << problem.toStdString();
    EXPECT_EQ(modeOf(base + "/made"), 0700u);
    EXPECT_EQ(modeOf(base + "/made/deeper"), 0700u);
    EXPECT_TRUE(userfolders::IsPrivateFolder(base + "/made/deeper"));

    struct Case {
        const char* name;
        mode_t mode; // of an existing folder
        Loose loose;
        bool foreign; // owned by somebody else
        bool ok;
        mode_t after;
    };
    const Case cases[] = {
        {"own, private", 0700, Loose::Refuse, false, true, 0700},
        {"own, open, tightened", 0755, Loose::Tighten, false, true, 0700},
        {"own, group-writable, tightened", 0770, Loose::Tighten, false, true, 0700},
        {"own, open, refused", 0755, Loose::Refuse, false, false, 0755},
        {"own, world-writable, refused", 0777, Loose::Refuse, false, false, 0777},
        {"foreign, private", 0700, Loose::Refuse, true, false, 0700},
        {"foreign, open, not tightened", 0755, Loose::Tighten, true, false, 0755},
        {"shared with other programs, left open", 0755, Loose::Leave, false, true, 0755},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = base + "/" + c.name;
        ASSERT_EQ(::mkdir(QFile::encodeName(path).constData(), 0700), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.mode), 0);
        // A folder of another user is the same, seen as the user `me + 1`.
        const unsigned owner = c.foreign ? me + 1 : me;
        problem.clear();
        EXPECT_EQ(MakePrivateFolder(path, &problem, c.loose, owner), c.ok);
        EXPECT_EQ(problem.isEmpty(), c.ok) << problem.toStdString();
        EXPECT_EQ(modeOf(path), c.after);
    }

    // A link to a private folder is refused where the place must be private all along; a file
    // is no folder.
    ASSERT_TRUE(QFile::link(base + "/made", base + "/link"));
    EXPECT_FALSE(MakePrivateFolder(base + "/link", &problem, Loose::Refuse));
    EXPECT_TRUE(MakePrivateFolder(base + "/link", &problem, Loose::Tighten));
    QFile file(base + "/file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(MakePrivateFolder(base + "/file", &problem));
    EXPECT_FALSE(MakePrivateFolder(base + "/file/below", &problem));
    ::umask(umaskBefore);
}

// As the administrator, a folder really handed to another user is refused.
TEST(PrivateFolder, AFolderOfAnotherUserIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "handing a folder to another user needs the administrator";
    QTemporaryDir root;
    const QString path = root.filePath("theirs");
    ASSERT_EQ(::mkdir(QFile::encodeName(path).constData(), 0700), 0);
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    QString problem;
    EXPECT_FALSE(MakePrivateFolder(path, &problem, Loose::Tighten));
    EXPECT_TRUE(problem.contains("65534")) << problem.toStdString();
    EXPECT_FALSE(userfolders::IsPrivateFolder(path));
}

} // namespace
