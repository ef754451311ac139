// Rescuing a damaged memo file: what the repair question offers (repair or the newest backup),
// restoring a backup, a repair, restore or daily copy stopped at every step, and the modes of
// every file the memo book consists of.

#include "damagedfiles.h"
#include "notebackup.h"
#include "notecheck.h"
#include "notefiles.h"
#include "notefs.h"
#include "noterepair.h"
#include "notestore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <functional>
#include <memory>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Names in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

using namespace vantor::memo;

namespace {

constexpr int kMemos = 300;

using damagedfiles::Bytes;

// Writes a memo file as the store would have made it: private.
void Write(const QString& path, const QByteArray& bytes) {
    damagedfiles::Write(path, bytes);
    ASSERT_TRUE(notefs::MakePrivate(path));
}

// A sound memo file holding `memos` memos, each long enough that a few fill a page.
QByteArray MakeFile(const QString& folder, int memos) {
    const QString path = QDir(folder).filePath(QStringLiteral("made-%1.db").arg(memos));
    EXPECT_EQ(notefiles::RunTool({path}), 0);
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    EXPECT_EQ(ApplyNoteKey(db), SQLITE_OK);
    QString sql = QStringLiteral("BEGIN;");
    for (int i = 1; i <= memos; ++i)
        sql +=
            QStringLiteral("INSERT INTO beiwang (sdate, stitle, scontent, stip) VALUES"
                           " ('2026-01-01', '第%1条', '内容 %1，写得长一些，好让每页只放下几条。',"
                           " '是');")
                .arg(i);
    sql += QStringLiteral("COMMIT;");
    EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    return Bytes(path);
}

// The first kilobyte overwritten: the salt and the schema are gone, so nothing can be repaired.
QByteArray HeadDamaged(const QByteArray& bytes) {
    return damagedfiles::Overwrite(bytes, 0, 1024);
}

// Half a kilobyte overwritten in the middle: a few memos are lost, the rest can be repaired.
QByteArray MiddleDamaged(const QByteArray& bytes) {
    return damagedfiles::Overwrite(bytes, bytes.size() / 2, 512);
}

// The files of the folder, by name.
QStringList Names(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

int Mode(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777)
                                                                    : -1;
}

class Rescue : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<QTemporaryDir>();
        good_ = MakeFile(folder_->path(), kMemos);
        small_ = MakeFile(folder_->path(), 10);
    }
    static void TearDownTestSuite() { folder_.reset(); }

    void SetUp() override { path_ = dir_.filePath(QStringLiteral("note.db")); }
    void TearDown() override { ForgetNoteDbCheck(path_); }

    QString backup(int day) const { return NoteBackupPath(path_, QDate(2026, 12, day)); }

    QTemporaryDir dir_;
    QString path_;

    static inline std::unique_ptr<QTemporaryDir> folder_;
    static inline QByteArray good_;  // kMemos memos
    static inline QByteArray small_; // 10 memos
};

TEST_F(Rescue, TheQuestionOffersTheNewestReadableBackupWhenItKeepsMore) {
    struct Case {
        const char* what;
        bool headDamaged; // else damaged in the middle
        // Daily copies by day of December 2026: their contents.
        std::vector<std::pair<int, QByteArray>> backups;
        std::optional<int> backupDay; // the copy named, if any
        int backupMemos;
        bool offerRestore;
    };
    const std::vector<Case> cases = {
        {"no backup", true, {}, std::nullopt, 0, false},
        {"backup holds fewer", false, {{10, small_}}, 10, 10, false},
        {"backup holds more", true, {{9, small_}, {10, good_}}, 10, kMemos, true},
        {"newest backup damaged", true, {{9, good_}, {10, HeadDamaged(good_)}}, 9, kMemos, true},
        {"only backup damaged", true, {{10, MiddleDamaged(good_)}}, std::nullopt, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        path_ = dir.filePath(QStringLiteral("note.db"));
        Write(path_, c.headDamaged ? HeadDamaged(good_) : MiddleDamaged(good_));
        for (const auto& [day, bytes] : c.backups)
            Write(backup(day), bytes);

        const NoteRescue rescue = PlanNoteRescue(path_);
        if (c.headDamaged) {
            EXPECT_EQ(rescue.repairable, 0);
        } else {
            // A few memos sat on the damaged page; fewer than all, more than the small copy.
            EXPECT_GT(rescue.repairable, 10);
            EXPECT_LT(rescue.repairable, kMemos);
        }
        ASSERT_EQ(rescue.backup.has_value(), c.backupDay.has_value());
        if (c.backupDay) {
            EXPECT_EQ(rescue.backup->path, backup(*c.backupDay));
            EXPECT_EQ(rescue.backup->day, QDate(2026, 12, *c.backupDay));
            EXPECT_EQ(rescue.backup->memos, c.backupMemos);
        }
        EXPECT_EQ(rescue.restoreSavesMore(), c.offerRestore);
        // Looking wrote nothing.
        EXPECT_EQ(Names(dir.path()).size(), 1 + c.backups.size());
        ForgetNoteDbCheck(path_);
    }
}

TEST_F(Rescue, RestoringPutsTheBackupInPlaceAndKeepsTheDamagedFile) {
    const QByteArray damaged = HeadDamaged(good_);
    Write(path_, damaged);
    Write(backup(10), good_);
    const auto restored =
        RestoreNoteBackup(path_, backup(10), QDateTime(QDate(2026, 12, 12), QTime(9, 5, 7)));
    ASSERT_TRUE(restored.ok()) << restored.error().detail.toStdString();
    EXPECT_EQ(restored->memos, kMemos);
    EXPECT_EQ(restored->damagedPath, path_ + QStringLiteral(".damaged-20261212-090507"));
    EXPECT_EQ(Bytes(restored->damagedPath), damaged);
    EXPECT_EQ(Bytes(backup(10)), good_);
    EXPECT_EQ(Names(dir_.path()),
              QStringList({QStringLiteral("note.db"), QStringLiteral("note.db.bak-20261210"),
                           QStringLiteral("note.db.damaged-20261212-090507")}));

    // The memo book is sound, holds the backup's memos and takes new ones.
    const auto check = CheckNoteDb(path_);
    ASSERT_TRUE(check.ok());
    EXPECT_FALSE(check->has_value());
    ASSERT_TRUE(AppendNote(path_, QStringLiteral("2026-12-12"), QStringLiteral("新"),
                           QStringLiteral("n"), QStringLiteral("是"))
                    .ok());
    EXPECT_EQ(notefiles::RowCount(path_), kMemos + 1);
}

TEST_F(Rescue, ADamagedBackupIsNotRestored) {
    const QByteArray damaged = HeadDamaged(good_);
    Write(path_, damaged);
    Write(backup(10), MiddleDamaged(good_));
    const auto restored = RestoreNoteBackup(path_, backup(10));
    ASSERT_FALSE(restored.ok());
    EXPECT_EQ(Bytes(path_), damaged);
    EXPECT_EQ(Names(dir_.path()),
              QStringList({QStringLiteral("note.db"), QStringLiteral("note.db.bak-20261210")}));
}

// A faulty disk for the engine: a shim over the default file system layer that reports every
// write, sync, truncation and removal to the step seam, so that a test can stop the process
// right before any of them.
namespace shim {

sqlite3_vfs* real = nullptr;
sqlite3_vfs vfs;
sqlite3_io_methods methods;

struct File {
    sqlite3_file base;
    sqlite3_file* real; // allocated right after this struct
};

sqlite3_file* inner(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->real;
}

int xClose(sqlite3_file* f) {
    return inner(f)->pMethods ? inner(f)->pMethods->xClose(inner(f)) : SQLITE_OK;
}
int xRead(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
    return inner(f)->pMethods->xRead(inner(f), data, amount, offset);
}
int xWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    notefs::Step("write");
    return inner(f)->pMethods->xWrite(inner(f), data, amount, offset);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    notefs::Step("truncate");
    return inner(f)->pMethods->xTruncate(inner(f), size);
}
int xSync(sqlite3_file* f, int flags) {
    notefs::Step("sync");
    return inner(f)->pMethods->xSync(inner(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
    return inner(f)->pMethods->xFileSize(inner(f), size);
}
int xLock(sqlite3_file* f, int level) {
    return inner(f)->pMethods->xLock(inner(f), level);
}
int xUnlock(sqlite3_file* f, int level) {
    return inner(f)->pMethods->xUnlock(inner(f), level);
}
int xCheckReservedLock(sqlite3_file* f, int* out) {
    return inner(f)->pMethods->xCheckReservedLock(inner(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
    return inner(f)->pMethods->xFileControl(inner(f), op, arg);
}
int xSectorSize(sqlite3_file* f) {
    return inner(f)->pMethods->xSectorSize(inner(f));
}
int xDeviceCharacteristics(sqlite3_file* f) {
    return inner(f)->pMethods->xDeviceCharacteristics(inner(f));
}

int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = reinterpret_cast<File*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->base.pMethods = nullptr;
    const int rc = real->xOpen(real, name, file->real, flags, outFlags);
    if (file->real->pMethods) {
        methods = sqlite3_io_methods{};
        methods.iVersion = 1; // no shared memory, no memory mapping: every write is seen
        methods.xClose = xClose;
        methods.xRead = xRead;
        methods.xWrite = xWrite;
        methods.xTruncate = xTruncate;
        methods.xSync = xSync;
        methods.xFileSize = xFileSize;
        methods.xLock = xLock;
        methods.xUnlock = xUnlock;
        methods.xCheckReservedLock = xCheckReservedLock;
        methods.xFileControl = xFileControl;
        methods.xSectorSize = xSectorSize;
        methods.xDeviceCharacteristics = xDeviceCharacteristics;
        file->base.pMethods = &methods;
    }
    return rc;
}
int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
    notefs::Step("remove");
    return real->xDelete(real, name, syncDir);
}

// Makes the shim the default for connections opened from now on in this process.
void Install() {
    real = sqlite3_vfs_find(nullptr);
    vfs = *real;
    vfs.iVersion = 1;
    vfs.zName = "faultshim";
    vfs.szOsFile = int(sizeof(File)) + real->szOsFile;
    vfs.xOpen = xOpen;
    vfs.xDelete = xDelete;
    vfs.pNext = nullptr;
    sqlite3_vfs_register(&vfs, 1);
}

} // namespace shim

// Runs `work` in a child process that stops (as if killed) right before its `stopAt`-th step.
// Returns true when the child stopped there, false when it finished before that step.
bool StopAtStep(int stopAt, const std::function<void()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        shim::Install();
        int steps = 0;
        notefs::SetStepHookForTesting([&](const char*) {
            if (++steps == stopAt)
                ::_exit(9);
        });
        work();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    return WEXITSTATUS(status) == 9;
}

// Every file of the folder is private.
void ExpectPrivate(const QString& folder) {
    for (const QString& name : Names(folder))
        EXPECT_EQ(Mode(QDir(folder).filePath(name)), 0600) << name.toStdString();
}

class StoppedRescue : public Rescue {
protected:
    void SetUp() override {
        Rescue::SetUp();
        oldMask_ = ::umask(022);
    }
    void TearDown() override {
        ::umask(oldMask_);
        Rescue::TearDown();
    }

    // Runs `work` stopped at each of its steps in turn; `check` looks at the folder after the
    // stop and after the next start's clean-up. Returns how many steps were tried.
    int everyStep(const std::function<void()>& prepare, const std::function<void()>& work,
                  const std::function<void(bool cleaned)>& check) {
        int n = 1;
        for (; n < 5000; ++n) {
            SCOPED_TRACE(testing::Message() << "stopped before step " << n);
            prepare();
            const bool stopped = StopAtStep(n, work);
            ExpectPrivate(dir_.path());
            check(false);
            CleanUpNoteFolder(path_);
            ExpectPrivate(dir_.path());
            check(true);
            ForgetNoteDbCheck(path_);
            for (const QString& name : Names(dir_.path()))
                QFile::remove(dir_.filePath(name));
            if (!stopped || testing::Test::HasFailure())
                break;
        }
        return n;
    }

    mode_t oldMask_ = 0;
};

TEST_F(StoppedRescue, ARepairStoppedAtAnyStepLeavesACompleteMemoBook) {
    const QByteArray damaged = MiddleDamaged(good_);
    Write(path_, damaged);
    const int repairable = CountRepairableMemos(path_);
    ASSERT_GT(repairable, 0);
    QFile::remove(path_);

    const int steps = everyStep(
        [&] { Write(path_, damaged); },
        [&] { (void)RepairNoteDb(path_, QDateTime(QDate(2026, 12, 12), QTime(9, 5, 7))); },
        [&](bool cleaned) {
            // Either the damaged file or the repaired one, never nothing.
            ASSERT_TRUE(QFileInfo::exists(path_));
            const bool repaired = Bytes(path_) != damaged;
            if (repaired) {
                EXPECT_EQ(notefiles::RowCount(path_), repairable);
                EXPECT_EQ(Bytes(path_ + QStringLiteral(".damaged-20261212-090507")), damaged);
            } else {
                EXPECT_EQ(CountRepairableMemos(path_), repairable);
            }
            if (cleaned) {
                QStringList expected = {QStringLiteral("note.db")};
                if (repaired)
                    expected << QStringLiteral("note.db.damaged-20261212-090507");
                EXPECT_EQ(Names(dir_.path()), expected);
            }
        });
    RecordProperty("steps", steps);
    EXPECT_GT(steps, 10); // the repair did get stopped at each of its steps
}

TEST_F(StoppedRescue, ARestoreStoppedAtAnyStepLeavesACompleteMemoBook) {
    const QByteArray damaged = HeadDamaged(good_);
    const int steps = everyStep(
        [&] {
            Write(path_, damaged);
            Write(backup(10), good_);
        },
        [&] {
            (void)RestoreNoteBackup(path_, backup(10),
                                    QDateTime(QDate(2026, 12, 12), QTime(9, 5, 7)));
        },
        [&](bool cleaned) {
            ASSERT_TRUE(QFileInfo::exists(path_));
            const bool restored = Bytes(path_) != damaged;
            if (restored) {
                EXPECT_EQ(Bytes(path_), good_);
                EXPECT_EQ(Bytes(path_ + QStringLiteral(".damaged-20261212-090507")), damaged);
            }
            EXPECT_EQ(Bytes(backup(10)), good_);
            if (cleaned) {
                QStringList expected = {QStringLiteral("note.db"),
                                        QStringLiteral("note.db.bak-20261210")};
                if (restored)
                    expected << QStringLiteral("note.db.damaged-20261212-090507");
                EXPECT_EQ(Names(dir_.path()), expected);
            }
        });
    RecordProperty("steps", steps);
    EXPECT_GT(steps, 5);
}

TEST_F(StoppedRescue, ADailyCopyStoppedAtAnyStepLeavesNoDebris) {
    const int steps = everyStep([&] { Write(path_, good_); },
                                [&] { (void)BackUpNoteDb(path_, QDate(2026, 12, 10)); },
                                [&](bool cleaned) {
                                    EXPECT_EQ(Bytes(path_), good_);
                                    const bool copied = QFileInfo::exists(backup(10));
                                    if (copied) {
                                        EXPECT_EQ(CountMemosInSoundFile(backup(10)), kMemos);
                                    }
                                    if (cleaned) {
                                        QStringList expected = {QStringLiteral("note.db")};
                                        if (copied)
                                            expected << QStringLiteral("note.db.bak-20261210");
                                        EXPECT_EQ(Names(dir_.path()), expected);
                                    }
                                });
    RecordProperty("steps", steps);
    EXPECT_GT(steps, 5);
}

TEST_F(StoppedRescue, AnInterruptedRepairOfAFileWithAJournalGetsItsJournalBack) {
    // A repair stopped after the damaged file's journal was moved aside, before the rename.
    const QByteArray damaged = MiddleDamaged(good_);
    Write(path_, damaged);
    Write(path_ + QStringLiteral(".damaged-20261212-090507"), damaged);
    Write(path_ + QStringLiteral(".damaged-20261212-090507-journal"), "journal");
    Write(path_ + QStringLiteral(".damaged-20261201-080000"), "an older one, kept");
    CleanUpNoteFolder(path_);
    EXPECT_EQ(Names(dir_.path()),
              QStringList({QStringLiteral("note.db"), QStringLiteral("note.db-journal"),
                           QStringLiteral("note.db.damaged-20261201-080000")}));
    EXPECT_EQ(Bytes(path_ + QStringLiteral("-journal")), "journal");
}

TEST_F(StoppedRescue, TemporaryFilesOfRunningProgramsAreLeftAlone) {
    Write(path_, good_);
    const QString mine = QString::number(::getpid());
    const QString gone = QString::number(0x7ffffff0);
    const QStringList running = {
        QStringLiteral("note.db.repair-") + mine,
        QStringLiteral("note.db.bak-20261210.new-") + mine + QStringLiteral("-journal"),
    };
    const QStringList dead = {
        QStringLiteral("note.db.repair-") + gone,
        QStringLiteral("note.db.repair-") + gone + QStringLiteral("-journal"),
        QStringLiteral("note.db.bak-20261210.new-") + gone,
        QStringLiteral("note.db.bak-20261210.new-") + gone + QStringLiteral("-journal"),
        QStringLiteral("note.db.new-") + gone,
    };
    const QStringList kept = {QStringLiteral("note.db.repair-notes"),
                              QStringLiteral("note.db.bak-20261210.new-x1")};
    for (const QStringList& names : {running, dead, kept}) {
        for (const QString& name : names)
            Write(dir_.filePath(name), "x");
    }
    // While a repair of a running program is under way, its damaged file's second name stays.
    Write(path_ + QStringLiteral(".damaged-20261212-090507"), good_);
    CleanUpNoteFolder(path_);
    QStringList expected = QStringList({QStringLiteral("note.db"),
                                        QStringLiteral("note.db.damaged-20261212-090507")}) +
                           running + kept;
    expected.sort();
    EXPECT_EQ(Names(dir_.path()), expected);
}

TEST_F(StoppedRescue, EveryFileOfTheMemoBookIsPrivate) {
    // The delivered file, made by the tool.
    ASSERT_EQ(notefiles::RunTool({path_}), 0);
    EXPECT_EQ(Mode(path_), 0600);
    ASSERT_TRUE(AppendNote(path_, QStringLiteral("2026-12-12"), QStringLiteral("a"), QString(),
                           QStringLiteral("是"))
                    .ok());
    ASSERT_TRUE(BackUpNoteDb(path_, QDate(2026, 12, 10)).ok());
    QFile::remove(path_);

    // A damaged file that was readable by others: the repair makes both names private.
    Write(path_, MiddleDamaged(good_));
    ASSERT_EQ(::chmod(QFile::encodeName(path_).constData(), 0644), 0);
    ASSERT_TRUE(RepairNoteDb(path_, QDateTime(QDate(2026, 12, 12), QTime(9, 5, 7))).ok());
    Write(path_ + QStringLiteral(".bak-20261211"), good_);
    ASSERT_TRUE(RestoreNoteBackup(path_, path_ + QStringLiteral(".bak-20261211"),
                                  QDateTime(QDate(2026, 12, 12), QTime(9, 5, 8)))
                    .ok());
    // The first write of the day also made today's copy.
    QStringList expected = {QStringLiteral("note.db"),
                            QStringLiteral("note.db.bak-20261210"),
                            QStringLiteral("note.db.bak-20261211"),
                            QFileInfo(NoteBackupPath(path_, QDate::currentDate())).fileName(),
                            QStringLiteral("note.db.damaged-20261212-090507"),
                            QStringLiteral("note.db.damaged-20261212-090508")};
    expected.sort();
    EXPECT_EQ(Names(dir_.path()), expected);
    ExpectPrivate(dir_.path());
}

TEST_F(Rescue, AFailedDailyCopyIsNotTriedAgainThatDay) {
    Write(path_, good_);
    // A folder where the day's copy is built stops the copy.
    const QString blocker = NoteBackupPath(path_, QDate::currentDate()) +
                            QStringLiteral(".new-%1").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(QDir().mkpath(blocker + QStringLiteral("/inside")));
    int steps = 0;
    notefs::SetStepHookForTesting([&](const char*) { ++steps; });
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(AppendNote(path_, QStringLiteral("2026-12-12"), QStringLiteral("a"), QString(),
                               QStringLiteral("是"))
                        .ok());
        if (i == 0) {
            EXPECT_GT(steps, 0);
            steps = 0;
        }
    }
    notefs::SetStepHookForTesting(nullptr);
    EXPECT_EQ(steps, 0);
    EXPECT_FALSE(QFileInfo::exists(NoteBackupPath(path_, QDate::currentDate())));
    EXPECT_EQ(notefiles::RowCount(path_), kMemos + 3);
}

} // namespace
