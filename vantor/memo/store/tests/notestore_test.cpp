#include "notefiles.h"
#include "notestore.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

using namespace vantor::memo;
using notefiles::NoteFileTest;

namespace {

QString day(int year, int month, int dayOfMonth) {
    return DayText(QDate(year, month, dayOfMonth));
}

QStringList datesOf(const std::vector<NoteRecord>& notes) {
    QStringList dates;
    for (const NoteRecord& note : notes)
        dates << (note.sdate ? StoredNoteDate(*note.sdate) : QStringLiteral("<none>"));
    return dates;
}

class NoteStore : public NoteFileTest {
protected:
    void append(const QString& date, const QString& title = QStringLiteral("t"),
                const QString& content = QStringLiteral("c")) {
        const auto result = AppendNote(path_, date, title, content, QStringLiteral("是"));
        ASSERT_TRUE(result.ok()) << result.error().detail.toStdString();
    }

    std::vector<NoteRecord> latest() {
        auto notes = ReadLatestNotes(path_);
        EXPECT_TRUE(notes.ok()) << notes.error().detail.toStdString();
        return notes ? *notes : std::vector<NoteRecord>{};
    }
};

TEST_F(NoteStore, EmptyTableReadsNothingAndCountsZero) {
    EXPECT_TRUE(latest().empty());
    const auto count = CountTodayNotes(path_);
    ASSERT_TRUE(count.ok());
    EXPECT_EQ(*count, 0);
}

TEST_F(NoteStore, ListsTheTwentyLatestDatesNewestFirstWhateverTheEntryOrder) {
    QStringList all;
    for (int i = 0; i < 25; ++i)
        all << DayText(QDate(2026, 1, 1).addDays(i * 3));
    QStringList shuffled = all;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    for (const QString& date : shuffled)
        append(date);

    QStringList expected = all.mid(5);
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(datesOf(latest()), expected);
}

TEST_F(NoteStore, KeepsEveryMemoThatTiesWithTheTwentiethDate) {
    // 19 later dates, then three memos on the twentieth date, then an older one.
    for (int i = 0; i < 19; ++i)
        append(DayText(QDate(2026, 6, 1).addDays(i)));
    for (int i = 0; i < 3; ++i)
        append(day(2026, 5, 20), QStringLiteral("tie %1").arg(i));
    append(day(2026, 5, 1));

    const auto notes = latest();
    ASSERT_EQ(notes.size(), 22u);
    EXPECT_EQ(StoredNoteDate(*notes.front().sdate), day(2026, 6, 19));
    for (int i = 19; i < 22; ++i)
        EXPECT_EQ(StoredNoteDate(*notes[i].sdate), day(2026, 5, 20));
    // Memos of one date come newest entry first.
    EXPECT_EQ(notes[19].stitle, QStringLiteral("tie 2"));
    EXPECT_EQ(notes[21].stitle, QStringLiteral("tie 0"));
}

TEST_F(NoteStore, OrdersByDateNotByEntryAndPlacesTimesWithinTheirDay) {
    const QDate today = QDate::currentDate();
    append(DayText(today));
    append(DayText(today.addYears(1)));
    append(DayText(today.addDays(-1)));
    append(DayText(today) + QStringLiteral(" 9:05"));

    EXPECT_EQ(datesOf(latest()),
              QStringList({DayText(today.addYears(1)), DayText(today) + QStringLiteral(" 09:05:00"),
                           DayText(today), DayText(today.addDays(-1))}));
}

TEST_F(NoteStore, CountsOnlyMemosOfTodayWithoutATimeOfDay) {
    const QDate today(2026, 12, 12);
    append(QStringLiteral("2026-12-12 08:30"));
    append(QStringLiteral("2026-12-11"));
    append(QStringLiteral("2026-12-13"));
    auto count = CountTodayNotes(path_, today);
    ASSERT_TRUE(count.ok());
    EXPECT_EQ(*count, 0);

    append(QStringLiteral("2026/12/12"));
    append(QStringLiteral("2026-12-12 00:00"));
    count = CountTodayNotes(path_, today);
    ASSERT_TRUE(count.ok());
    EXPECT_EQ(*count, 2);
}

TEST_F(NoteStore, StoresTextsExactlyAsGiven) {
    struct Texts {
        QString title, content, flag;
    };
    const Texts cases[] = {
        {QStringLiteral("他说\"明天见\"，it's 'ok'"),
         QStringLiteral("  第一行\n第二行 '); DROP TABLE beiwang; --  "), QStringLiteral("否")},
        {QString(), QString(), QStringLiteral("是")},
        {QStringLiteral("%s %d ?1 #2026-12-12#"), QStringLiteral("<b>不是标记</b>\t&amp;"),
         QStringLiteral("是")},
    };
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(AppendNote(path_, DayText(QDate(2026, 1, 1 + i)), cases[i].title,
                               cases[i].content, cases[i].flag)
                        .ok());

    const auto notes = latest();
    ASSERT_EQ(notes.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const NoteRecord& note = notes[2 - i];
        SCOPED_TRACE(i);
        ASSERT_TRUE(note.stitle && note.scontent && note.stip && note.id);
        EXPECT_EQ(*note.stitle, cases[i].title);
        EXPECT_EQ(*note.scontent, cases[i].content);
        EXPECT_EQ(*note.stip, cases[i].flag);
    }
    // Empty boxes are stored as empty texts, not as missing values.
    EXPECT_TRUE(notes[1].stitle->isEmpty());
    EXPECT_FALSE(notes[1].stitle->isNull());
}

TEST_F(NoteStore, RefusesDatesThatAreNoRealDateAndWritesNothing) {
    for (const char* text :
         {"2026-02-30", "abc", "", "2026-13-01", "2026-12-12 25:00", "12/12/2026"}) {
        SCOPED_TRACE(text);
        const auto result = AppendNote(path_, QString::fromUtf8(text), QStringLiteral("t"),
                                       QStringLiteral("c"), QStringLiteral("是"));
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().kind, NoteErrorKind::Date);
    }
    EXPECT_EQ(notefiles::RowCount(path_), 0);
}

TEST_F(NoteStore, RemovesOneMemoAndFailsForIdsOfNoMemo) {
    append(day(2026, 3, 1), QStringLiteral("keep"));
    append(day(2026, 3, 2), QStringLiteral("drop"));
    const auto notes = latest();
    ASSERT_EQ(notes.size(), 2u);
    const QString dropId = QString::number(*notes[0].id);
    const QString keepId = QString::number(*notes[1].id);

    ASSERT_TRUE(RemoveNote(path_, dropId).ok());
    ASSERT_EQ(latest().size(), 1u);
    EXPECT_EQ(latest().front().stitle, QStringLiteral("keep"));

    // A deleted id, empty or non-numeric text, and SQL in the id text delete nothing.
    for (const QString& idText : {dropId, QString(), QStringLiteral("abc"), QStringLiteral("999"),
                                  keepId + QStringLiteral(" or 1=1"), QStringLiteral("-1"),
                                  keepId + QStringLiteral(";DELETE FROM beiwang")}) {
        SCOPED_TRACE(idText.toStdString());
        const auto result = RemoveNote(path_, idText);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().kind, NoteErrorKind::NoSuchRow);
    }
    EXPECT_EQ(notefiles::RowCount(path_), 1);

    // Ids are never handed out again, so an old id cannot hit a newer memo.
    append(day(2026, 3, 3), QStringLiteral("new"));
    EXPECT_FALSE(RemoveNote(path_, dropId).ok());
    EXPECT_EQ(notefiles::RowCount(path_), 2);
}

TEST_F(NoteStore, EveryNewMemoGetsItsOwnUidAndTakesItAlongWhenDeleted) {
    append(day(2026, 3, 1), QStringLiteral("同一个"));
    append(day(2026, 3, 1), QStringLiteral("同一个"));
    const QStringList uids = notefiles::Query(path_, "SELECT uid FROM memo_uid ORDER BY id");
    ASSERT_EQ(uids.size(), 2);
    EXPECT_NE(uids[0], uids[1]);
    for (const QString& uid : uids)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-"
                                                      "[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
                        .match(uid)
                        .hasMatch())
            << uid.toStdString();
    const QStringList ids = notefiles::Query(path_, "SELECT id FROM beiwang ORDER BY id");
    ASSERT_TRUE(RemoveNote(path_, ids[0]).ok());
    EXPECT_EQ(notefiles::Query(path_, "SELECT id || ' ' || uid FROM memo_uid"),
              QStringList{ids[1] + QLatin1Char(' ') + uids[1]});
}

TEST_F(NoteStore, WorksInAFolderWithAChineseName) {
    const QString folder = dir_.filePath(QStringLiteral("我的 日历"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/note.db");
    ASSERT_EQ(notefiles::RunTool({path}), 0);
    ASSERT_TRUE(AppendNote(path, QStringLiteral("2026-12-12"), QStringLiteral("t"), {},
                           QStringLiteral("是"))
                    .ok());
    const auto notes = ReadLatestNotes(path);
    ASSERT_TRUE(notes.ok());
    EXPECT_EQ(notes->size(), 1u);
    EXPECT_TRUE(RemoveNote(path, QString::number(*notes->front().id)).ok());
}

TEST_F(NoteStore, EveryOperationReportsAMissingFileAndNeverCreatesIt) {
    const QString missing = dir_.filePath(QStringLiteral("gone/note.db"));
    const QString alsoMissing = dir_.filePath(QStringLiteral("other.db"));
    EXPECT_EQ(ReadLatestNotes(missing).error().kind, NoteErrorKind::Open);
    EXPECT_EQ(CountTodayNotes(alsoMissing).error().kind, NoteErrorKind::Open);
    EXPECT_EQ(AppendNote(alsoMissing, QStringLiteral("2026-12-12"), {}, {}, QStringLiteral("是"))
                  .error()
                  .kind,
              NoteErrorKind::Open);
    EXPECT_EQ(RemoveNote(alsoMissing, QStringLiteral("1")).error().kind, NoteErrorKind::Open);
    EXPECT_FALSE(QFileInfo::exists(alsoMissing));
}

// A message about the memo book names the folder the book was looked for in (the data folder,
// wherever the rules put it), not the program's folder.
TEST_F(NoteStore, MessagesAboutTheFileNameItsFolder) {
    const QString folder = dir_.filePath(QStringLiteral("data/数据"));
    const QString missing = folder + QStringLiteral("/note.db");
    const auto read = ReadLatestNotes(missing);
    ASSERT_FALSE(read.ok());
    const QString shown = QDir::toNativeSeparators(folder);
    const QString opened = DescribeNoteError(read.error());
    EXPECT_TRUE(opened.contains(shown)) << opened.toStdString();
    EXPECT_FALSE(opened.contains(QStringLiteral("程序目录"))) << opened.toStdString();

    for (const NoteErrorKind kind : {NoteErrorKind::Key, NoteErrorKind::Table, NoteErrorKind::Busy,
                                     NoteErrorKind::Storage, NoteErrorKind::Damaged}) {
        const QString text = DescribeNoteError({kind, QStringLiteral("engine words"), missing});
        EXPECT_TRUE(text.contains(shown)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("note.db"))) << text.toStdString();
    }
}

TEST_F(NoteStore, AFileWithAnotherKeyIsAKeyErrorAndStaysUntouched) {
    const QString other = dir_.filePath(QStringLiteral("other.db"));
    sqlite3* otherDb = nullptr;
    ASSERT_EQ(sqlite3_open(other.toUtf8().constData(), &otherDb), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(otherDb,
                           "PRAGMA key = 'another password';"
                           "CREATE TABLE beiwang (id INTEGER PRIMARY KEY, sdate TEXT, stitle TEXT,"
                           " scontent TEXT, stip TEXT);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(otherDb);

    const QByteArray before = [&] {
        QFile f(other);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    EXPECT_EQ(ReadLatestNotes(other).error().kind, NoteErrorKind::Key);
    EXPECT_EQ(CountTodayNotes(other).error().kind, NoteErrorKind::Key);
    EXPECT_EQ(
        AppendNote(other, QStringLiteral("2026-12-12"), {}, {}, QStringLiteral("是")).error().kind,
        NoteErrorKind::Damaged); // a file that is no memo file of ours is never written into
    EXPECT_EQ(RemoveNote(other, QStringLiteral("1")).error().kind, NoteErrorKind::Damaged);
    QFile after(other);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

TEST_F(NoteStore, AFileWithoutTheMemoTableIsATableError) {
    const QString bare = dir_.filePath(QStringLiteral("bare.db"));
    {
        QFile empty(bare);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly)); // a zero-length file
    }
    EXPECT_EQ(ReadLatestNotes(bare).error().kind, NoteErrorKind::Table);
    EXPECT_EQ(CountTodayNotes(bare).error().kind, NoteErrorKind::Table);
    EXPECT_EQ(
        AppendNote(bare, QStringLiteral("2026-12-12"), {}, {}, QStringLiteral("是")).error().kind,
        NoteErrorKind::Damaged);
    EXPECT_EQ(QFileInfo(bare).size(), 0);
}

TEST_F(NoteStore, ADamagedFileIsReportedNotCrashedOn) {
    append(day(2026, 3, 1));
    QFile file(path_);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(100);
    file.write(QByteArray(2000, '\x5a'));
    file.close();
    const auto notes = ReadLatestNotes(path_);
    ASSERT_FALSE(notes.ok());
    EXPECT_NE(notes.error().kind, NoteErrorKind::Open);
    EXPECT_FALSE(DescribeNoteError(notes.error()).isEmpty());
}

TEST_F(NoteStore, TheFileHoldsNoReadableMemoText) {
    const QString title = QStringLiteral("Secret-Title-备忘");
    const QString content = QStringLiteral("Plain-Content-明天开会");
    ASSERT_TRUE(
        AppendNote(path_, QStringLiteral("2026-12-12"), title, content, QStringLiteral("是")).ok());
    QFile file(path_);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains("SQLite format 3"));
    EXPECT_FALSE(bytes.contains("beiwang"));
    for (const QString& text : {title, content}) {
        EXPECT_FALSE(bytes.contains(text.toUtf8()));
        EXPECT_FALSE(bytes.contains(
            QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)));
    }
    EXPECT_FALSE(bytes.contains("2026-12-12"));
}

TEST_F(NoteStore, WaitsForAWriterThatHoldsTheFileBriefly) {
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path_.toUtf8().constData(), &writer, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    ASSERT_EQ(ApplyNoteKey(writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer,
                           "BEGIN EXCLUSIVE; INSERT INTO beiwang (sdate, stitle) "
                           "VALUES ('2026-01-01', 'held')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    std::thread release([writer] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
    });
    const auto result = AppendNote(path_, QStringLiteral("2026-01-02"), QStringLiteral("waited"),
                                   {}, QStringLiteral("是"));
    release.join();
    sqlite3_close(writer);
    ASSERT_TRUE(result.ok()) << result.error().detail.toStdString();
    EXPECT_EQ(notefiles::RowCount(path_), 2);
}

} // namespace
