// A damaged memo file: what the store reports, what it still reads, what a repair saves, and the
// daily copies. The damaged files are made from one good file by overwriting, cutting or
// replacing it.

#include "damagedfiles.h"
#include "notebackup.h"
#include "notecheck.h"
#include "notefiles.h"
#include "notelimits.h"
#include "noterepair.h"
#include "notestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <memory>

using namespace vantor::memo;

namespace {

using namespace damagedfiles;

// What the store makes of one damaged file.
struct DamageCase {
    // Which damage is applied to the good file; its name also names the test instance and is what
    // failure messages print.
    Damage damage;
    // The list: an error kind, or how many memos it shows and the newest shown. The good file's
    // newest memo is the 2000th, of 2026-06-23.
    std::optional<NoteErrorKind> listError;
    int listed;
    QString newestListed;
    // What the repair saves.
    int memosSaved;
    int repeatsSaved;
};

std::ostream& operator<<(std::ostream& out, const DamageCase& c) {
    return out << c.damage.name;
}

const std::vector<DamageCase>& Cases() {
    // A middle or newest-page loss still lists 20 memos, but only the middle case keeps the newest
    // one. Saved memos drop to 1991, 1990 and 1333, while 400 repeat rows survive all three. A
    // zero-length file fails with a table error, and a plain one with a key error yet still gives
    // the repair 3 memos.
    static const std::vector<DamageCase> cases = {
        {kMiddle, std::nullopt, 20, QStringLiteral("2026-06-23"), 1991, 400},
        {kNewestPages, std::nullopt, 20, QStringLiteral("2026-06-13"), 1990, 400},
        {kTruncated, std::nullopt, 20, QStringLiteral("2024-08-25"), 1333, 400},
        {kZeroLength, NoteErrorKind::Table, 0, QString(), 0, 0},
        {kPlain, NoteErrorKind::Key, 0, QString(), 3, 0},
    };
    return cases;
}

class DamagedFile : public testing::TestWithParam<DamageCase> {
protected:
    // The good file is built once for the suite and kept as bytes; each test writes its own
    // damaged copy from them, so no test alters another's input.
    static void SetUpTestSuite() {
        folder_ = std::make_unique<QTemporaryDir>();
        good_ = Bytes(MakeGoodFile(folder_->path()));
    }
    static void TearDownTestSuite() { folder_.reset(); }

    // damaged_ keeps the bytes as written, so the tests can show that reading and repairing leave
    // the damaged file unchanged.
    void SetUp() override {
        path_ = dir_.filePath(QStringLiteral("note.db"));
        MakeDamagedFile(GetParam().damage, good_, path_);
        damaged_ = Bytes(path_);
        SetNoteDamageListener([this](const NoteDamage& d) { told_.push_back(d); });
    }

    // The listener captures this fixture's told_, so it is cleared here; ForgetNoteDbCheck resets
    // the store's record for path_, so the next case starts unreported.
    void TearDown() override {
        SetNoteDamageListener(nullptr);
        ForgetNoteDbCheck(path_);
    }

    QTemporaryDir dir_;
    QString path_;
    QByteArray damaged_;
    std::vector<NoteDamage> told_;

    static inline std::unique_ptr<QTemporaryDir> folder_;
    static inline QByteArray good_;
};

TEST_P(DamagedFile, IsReportedOnceAndTheListShowsWhatCanBeRead) {
    const DamageCase& c = GetParam();
    // The call itself succeeds, and it returns a value only when it finds damage; an empty
    // optional means sound, as the repair test shows.
    const auto check = CheckNoteDb(path_);
    ASSERT_TRUE(check.ok()) << check.error().detail.toStdString();
    EXPECT_TRUE(check->has_value());

    const auto notes = ReadLatestNotes(path_);
    if (c.listError) {
        ASSERT_FALSE(notes.ok());
        EXPECT_EQ(notes.error().kind, *c.listError);
    } else {
        ASSERT_TRUE(notes.ok()) << notes.error().detail.toStdString();
        ASSERT_EQ(int(notes->size()), c.listed);
        EXPECT_EQ(DayText(notes->front().sdate->day).toStdString(), c.newestListed.toStdString());
    }
    (void)CountTodayNotes(path_);
    (void)ReadLatestNotes(path_);
    // After a check, two lists and a today count, exactly one report arrived for this path, and
    // none of those calls changed the file's bytes.
    ASSERT_EQ(told_.size(), 1u);
    EXPECT_EQ(told_.front().path, path_);
    EXPECT_TRUE(IsNoteDbDamaged(path_));
    EXPECT_EQ(Bytes(path_), damaged_);
}

// Damage met with no listener set is still recorded, and the first listener installed later
// receives it; the reads after that add no second report.
TEST_P(DamagedFile, DamageFoundBeforeAnyoneListenedIsToldToTheFirstListener) {
    SetNoteDamageListener(nullptr);
    (void)ReadLatestNotes(path_);
    EXPECT_TRUE(IsNoteDbDamaged(path_));
    SetNoteDamageListener([this](const NoteDamage& d) { told_.push_back(d); });
    (void)CountTodayNotes(path_);
    (void)ReadLatestNotes(path_);
    ASSERT_EQ(told_.size(), 1u);
    EXPECT_EQ(told_.front().path, path_);
}

TEST_P(DamagedFile, RepairSavesEveryReadableRowAndKeepsTheDamagedFile) {
    const DamageCase& c = GetParam();
    // The count is taken before any repair, and the repair must then save exactly that many.
    EXPECT_EQ(CountRepairableMemos(path_), c.memosSaved);
    // The fixed time names the kept damaged file: 2026-12-12 09:05:07 gives the suffix
    // .damaged-20261212-090507.
    const auto repair = RepairNoteDb(path_, QDateTime(QDate(2026, 12, 12), QTime(9, 5, 7)));
    ASSERT_TRUE(repair.ok()) << repair.error().detail.toStdString();
    EXPECT_EQ(repair->memos, c.memosSaved);
    EXPECT_EQ(repair->rows.value(QStringLiteral("memo_repeat")), c.repeatsSaved);
    EXPECT_EQ(repair->damagedPath, path_ + QStringLiteral(".damaged-20261212-090507"));
    EXPECT_EQ(Bytes(repair->damagedPath), damaged_);

    // The new file is sound, holds what was saved, and takes new memos.
    const auto check = CheckNoteDb(path_);
    ASSERT_TRUE(check.ok());
    EXPECT_FALSE(check->has_value()) << (*check)->detail.toStdString();
    EXPECT_EQ(notefiles::RowCount(path_), c.memosSaved);
    ASSERT_TRUE(AppendNote(path_, QStringLiteral("2026-12-12"), QStringLiteral("新"),
                           QStringLiteral("n"), QStringLiteral("是"))
                    .ok());
    EXPECT_EQ(notefiles::RowCount(path_), c.memosSaved + 1);
    // The repair may or may not raise a report of its own, but never a second one.
    EXPECT_TRUE(told_.empty() || told_.size() == 1u);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DamagedFile, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<DamageCase>& info) {
                             return TestName(info.param.damage);
                         });

// copies() lists every file in dir_ whose name starts with note.db. in name order, which for the
// dated copies is also date order.
class DailyCopies : public notefiles::NoteFileTest {
protected:
    QStringList copies() const {
        return QDir(dir_.path()).entryList({QStringLiteral("note.db.*")}, QDir::Files, QDir::Name);
    }
};

TEST_F(DailyCopies, OneKeyedCopyADayAndTheNewestSevenKept) {
    for (const char* title : {"a", "b", "c"})
        ASSERT_TRUE(AppendNote(path_, QStringLiteral("2026-12-12"), QString::fromLatin1(title),
                               QString(), QStringLiteral("是"))
                        .ok());
    // These two names share the prefix but carry no date, and the final listing shows that pruning
    // keeps both.
    Write(path_ + QStringLiteral(".bak-notes"), "mine");
    Write(path_ + QStringLiteral(".damaged-20261201-080000"), "kept");

    // Returns true when it wrote that day's copy and false when the copy already exists.
    const auto first = BackUpNoteDb(path_, QDate(2030, 1, 12));
    ASSERT_TRUE(first.ok()) << first.error().detail.toStdString();
    EXPECT_TRUE(*first);
    EXPECT_EQ(notefiles::RowCount(path_ + QStringLiteral(".bak-20300112")), 3);
    const auto again = BackUpNoteDb(path_, QDate(2030, 1, 12));
    ASSERT_TRUE(again.ok());
    EXPECT_FALSE(*again);

    // Eleven more days; the copy the writes above made today is older than all of them.
    for (int d = 1; d <= 11; ++d)
        ASSERT_TRUE(BackUpNoteDb(path_, QDate(2030, 1, d)).ok());
    // Of the copies dated 2030-01-01 to 12 plus today's, the newest seven remain: 06 through 12.
    // The undated files then follow in name order.
    EXPECT_EQ(
        copies(),
        QStringList({QStringLiteral("note.db.bak-20300106"), QStringLiteral("note.db.bak-20300107"),
                     QStringLiteral("note.db.bak-20300108"), QStringLiteral("note.db.bak-20300109"),
                     QStringLiteral("note.db.bak-20300110"), QStringLiteral("note.db.bak-20300111"),
                     QStringLiteral("note.db.bak-20300112"), QStringLiteral("note.db.bak-notes"),
                     QStringLiteral("note.db.damaged-20261201-080000")}));
}

TEST_F(DailyCopies, TheFirstWriteOfTheDayCopiesTheFileAsItWasBefore) {
    // Computed before the append, because the append is what makes this copy.
    const QString today = NoteBackupPath(path_, QDate::currentDate());
    ASSERT_TRUE(AppendNote(path_, QStringLiteral("2026-12-12"), QStringLiteral("a"), QString(),
                           QStringLiteral("是"))
                    .ok());
    ASSERT_TRUE(QFileInfo::exists(today));
    // The copy holds no rows while the file holds one, so the copy was taken before the append
    // wrote.
    EXPECT_EQ(notefiles::RowCount(today), 0);
    EXPECT_EQ(notefiles::RowCount(path_), 1);
}

// Titles and contents at and over their limits: a refused memo writes nothing.
TEST_F(DailyCopies, OversizedMemosAreRefusedWithTheirSize) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\x82"); // one character, two UTF-16 units
    // Titles are limited in characters, not UTF-16 units, so 200 of the two-unit character are
    // accepted. Content is limited in UTF-8 bytes: 350000 three-byte characters make 1050000
    // bytes, which is over 1048576.
    struct Case {
        const char* what;
        QString title;
        QString content;
        QString refusal; // empty: written
    } cases[] = {
        {"title of 200", QString(200, QChar(u'题')), QString(), QString()},
        {"title of 200 two-unit characters", emoji.repeated(200), QString(), QString()},
        {"title of 201", QString(201, QLatin1Char('t')), QString(),
         QStringLiteral("主题太长：最多 200 个字，现在有 201 个字。请缩短后再添加。")},
        {"content of 1 MB", QString(), QString(1 << 20, QLatin1Char('x')), QString()},
        {"content of 1 MB and a byte", QString(), QString((1 << 20) + 1, QLatin1Char('x')),
         QStringLiteral(
             "内容太长：最多 1 MB（1048576 字节），现在有 1048577 字节。请删减后再添加。")},
        {"content of 350000 Chinese characters", QString(), QString(350000, QChar(u'字')),
         QStringLiteral(
             "内容太长：最多 1 MB（1048576 字节），现在有 1050000 字节。请删减后再添加。")},
    };
    int written = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // NoteSizeProblem gives the refusal text without touching the file, and AppendNote must
        // agree with it, failing with TooLong exactly when a text is returned.
        const std::optional<QString> problem = NoteSizeProblem(c.title, c.content);
        EXPECT_EQ(problem.value_or(QString()).toStdString(), c.refusal.toStdString());
        const auto added = AppendNote(path_, QStringLiteral("2026-12-12"), c.title, c.content,
                                      QStringLiteral("是"));
        EXPECT_EQ(added.ok(), c.refusal.isEmpty());
        if (!added.ok()) {
            EXPECT_EQ(added.error().kind, NoteErrorKind::TooLong);
        }
        written += added.ok() ? 1 : 0;
        // The count follows accepted memos only, showing that a refused one wrote nothing.
        EXPECT_EQ(notefiles::RowCount(path_), written);
    }
}

TEST(ShownContent, LongContentIsCutWithALineSayingSo) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\x82");
    // %1 is the number of UTF-16 units shown, and %2 is the full length in units.
    const QString cutLine =
        QStringLiteral("\n\n……（内容太长，这里只显示了前 %1 个字，全文共 %2 个字。）");
    struct Case {
        const char* what;
        QString content;
        QString shown;
    } cases[] = {
        {"short", QStringLiteral("abc"), QStringLiteral("abc")},
        {"exactly 64K", QString(65536, QLatin1Char('x')), QString(65536, QLatin1Char('x'))},
        {"one over", QString(65537, QLatin1Char('x')),
         QString(65536, QLatin1Char('x')) + cutLine.arg(65536).arg(65537)},
        {"a two-unit character across the cut", QString(65535, QLatin1Char('x')) + emoji + "y",
         QString(65535, QLatin1Char('x')) + cutLine.arg(65535).arg(65538)},
        {"10 MB", QString(10 << 20, QChar(u'长')),
         QString(65536, QChar(u'长')) + cutLine.arg(65536).arg(10 << 20)},
    };
    // At most 65536 UTF-16 units are kept, and the cut never splits a two-unit character. For
    // example, 65535 x, the character and y make 65538 units, and only the 65535 x are shown.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString shown = ShownNoteContent(c.content);
        // Sizes are compared first; on a mismatch, only the last 80 units are printed, where the
        // cut line sits.
        EXPECT_EQ(shown.size(), c.shown.size());
        EXPECT_TRUE(shown == c.shown) << shown.right(80).toStdString();
    }
}

} // namespace
