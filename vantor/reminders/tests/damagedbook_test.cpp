// Every way into the memo book on a sound file and on each kind of damaged one: the list, the
// agenda of a month, the count of a day, the calendar's marks, the reminder check, adding,
// changing, deleting, importing and exporting. On a damaged file every read shows what can be
// read, every write is refused and leaves the file's bytes as they were, and the damage is told
// once.

#include "agendastore.h"
#include "damagedfiles.h"
#include "due.h"
#include "icalendar.h"
#include "notestore.h"
#include "noteuid.h"
#include "reminded.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string_view>

using namespace vantor;
using namespace damagedfiles;
using memo::NoteErrorKind;

namespace {

// The good file (2000 memos, 2021-01-01 to 2026-06-23, memo n dated 2021-01-01 + n - 1) with
// memos 5 (2021-01-05) and 10 (2021-01-10) repeating every year, and memo 5's reminders of
// 2021 to 2025 recorded as shown.
QString MoreForTheAgenda() {
    QString sql =
        QStringLiteral("UPDATE memo_repeat SET rule = 'yearly-solar' WHERE id IN (5, 10);"
                       "CREATE TABLE memo_reminded (id INTEGER NOT NULL, occurrence TEXT NOT NULL,"
                       " PRIMARY KEY (id, occurrence));");
    for (int year = 2021; year <= 2025; ++year)
        sql +=
            QStringLiteral("INSERT INTO memo_reminded VALUES (5, '%1-01-05T09:00:00');").arg(year);
    return sql;
}

// What each entry point gives on one file. The counts of the sound file follow from the dates:
// June 2026 holds memos 1978 to 2000 (23); 2026-01-05 is memo 1831's day and memo 5's
// anniversary; January 2026 holds 31 memos and the anniversaries of memos 5 and 10. A damaged
// page costs the memos on it: the middle one 9, the newest pages one memo of June and the table
// of shown reminders (made last, so it sits at the end); the file cut to two thirds keeps the
// older 1342 memos, none of 2026, so only the anniversaries remain of that year.
struct Case {
    Damage damage;
    std::optional<NoteErrorKind> readError; // every read of memos fails with this
    int listed;                             // the list (ReadLatestNotes)
    int june;                               // the agenda of June 2026
    int onDay;      // today's count on 2026-01-05, repeats included (CountAgendaOn)
    int notesOnDay; // the memo list's count of that day (CountTodayNotes)
    int marks;      // the calendar's marks in January 2026
    int shown;      // the reminders recorded as shown
    int due;        // reminders due on 2026-01-05 and not yet shown
    int exported;   // memos written to the calendar file
};

// The UIDs of a calendar file's events, in the file's order.
QStringList UidsOf(const QString& ics) {
    QStringList uids;
    for (const QByteArray& line : Bytes(ics).split('\n')) {
        if (line.startsWith("UID:"))
            uids << QString::fromUtf8(line.mid(4).trimmed());
    }
    return uids;
}

std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.damage.name;
}

const Damage kSound{"sound", [](const QByteArray& good) { return good; }, false};

const std::vector<Case>& Cases() {
    // name                 error                 list june day notes marks shown due export
    static const std::vector<Case> cases = {
        {kSound, std::nullopt, 20, 23, 2, 1, 33, 5, 2, 2000},
        {kMiddle, std::nullopt, 20, 23, 2, 1, 33, 5, 2, 1991},
        {kNewestPages, std::nullopt, 20, 22, 2, 1, 33, 0, 2, 1999},
        {kTruncated, std::nullopt, 20, 0, 1, 0, 2, 0, 1, 1342},
        {kZeroLength, NoteErrorKind::Table, 0, 0, 0, 0, 0, 0, 0, 0},
        {kPlain, NoteErrorKind::Key, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    return cases;
}

class DamagedBook : public testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<QTemporaryDir>();
        good_ = Bytes(MakeGoodFile(folder_->path(), MoreForTheAgenda()));
        // The UIDs of the sound book's export: a damaged copy exports the same for what it has.
        const QString copy = QDir(folder_->path()).filePath(QStringLiteral("copy.db"));
        Write(copy, good_);
        const QString ics = QDir(folder_->path()).filePath(QStringLiteral("sound.ics"));
        ASSERT_TRUE(ical::ExportCalendarFile(copy, ics, QDate(2026, 1, 5)).ok);
        soundUids_ = UidsOf(ics);
        memo::ForgetNoteDbCheck(copy);
    }
    static void TearDownTestSuite() { folder_.reset(); }

    void SetUp() override {
        path_ = dir_.filePath(QStringLiteral("note.db"));
        MakeDamagedFile(GetParam().damage, good_, path_);
        memo::SetNoteDamageListener([this](const memo::NoteDamage& d) { told_.push_back(d); });
    }

    void TearDown() override {
        memo::SetNoteDamageListener(nullptr);
        memo::ForgetNoteDbCheck(path_);
    }

    // The count a read gives, or the error it fails with.
    template <typename T, typename Count>
    void expectRead(const char* what, const memo::NoteResult<T>& read, int expected, Count count) {
        const Case& c = GetParam();
        if (c.readError) {
            ASSERT_FALSE(read.ok()) << what;
            EXPECT_EQ(read.error().kind, *c.readError) << what;
        } else {
            ASSERT_TRUE(read.ok()) << what << ": " << read.error().detail.toStdString();
            EXPECT_EQ(count(*read), expected) << what;
        }
    }

    QTemporaryDir dir_;
    QString path_;
    std::vector<memo::NoteDamage> told_;

    static inline std::unique_ptr<QTemporaryDir> folder_;
    static inline QByteArray good_;
    static inline QStringList soundUids_;
};

const auto size = [](const auto& found) { return int(found.size()); };
const auto itself = [](int n) { return n; };

TEST_P(DamagedBook, ReadsShowWhatCanBeReadAndWritesAreRefused) {
    const Case& c = GetParam();
    const bool sound = std::string_view(c.damage.name) == kSound.name;
    const QByteArray before = Bytes(path_);
    const QDate day(2026, 1, 5);

    // Reads.
    expectRead("list", memo::ReadLatestNotes(path_), c.listed, size);
    expectRead("agenda", agenda::ReadAgendaBetween(path_, QDate(2026, 6, 1), QDate(2026, 6, 30)),
               c.june, size);
    expectRead("today", agenda::CountAgendaOn(path_, day), c.onDay, itself);
    expectRead("today's memos", memo::CountTodayNotes(path_, day), c.notesOnDay, itself);
    expectRead("marks",
               agenda::ReadAgendaBetween(path_, QDate(2026, 1, 1), QDate(2026, 1, 31),
                                         agenda::AgendaDetail::Titles),
               c.marks, size);
    const auto shown = reminders::ReadShown(path_);
    ASSERT_TRUE(shown.ok()) << shown.error().detail.toStdString();
    EXPECT_EQ(int(shown->size()), c.shown);
    const auto items = agenda::ReadAgenda(path_);
    const auto due = [&](const std::vector<agenda::AgendaItem>& all) {
        int pending = 0;
        for (const reminders::Reminder& r :
             reminders::DueBetween(all, QDateTime(day, QTime(0, 0)), QDateTime(day, QTime(23, 59))))
            pending += shown->contains({r.memoId, reminders::OccurrenceKey(r.dueAt)}) ? 0 : 1;
        return pending;
    };
    expectRead("reminder check", items, c.due, due);
    const QString ics = dir_.filePath(QStringLiteral("out.ics"));
    const ical::FileOutcome exported = ical::ExportCalendarFile(path_, ics, day);
    EXPECT_EQ(exported.ok, !c.readError) << exported.message.toStdString();
    if (exported.ok) {
        EXPECT_EQ(Bytes(ics).count("BEGIN:VEVENT"), c.exported);
        // The sound book stores the UIDs it had not yet; a damaged one is not written, and
        // exports, every time, the UIDs the sound book has.
        if (!sound) {
            EXPECT_EQ(Bytes(path_), before);
        }
        const QStringList uids = UidsOf(ics);
        ASSERT_EQ(uids.size(), c.exported);
        const QSet<QString> all(soundUids_.begin(), soundUids_.end());
        for (const QString& uid : uids)
            EXPECT_TRUE(all.contains(uid)) << uid.toStdString();
        const QString again = dir_.filePath(QStringLiteral("again.ics"));
        ASSERT_TRUE(ical::ExportCalendarFile(path_, again, day).ok);
        EXPECT_EQ(UidsOf(again), uids);
    }

    // Writes: every one refused on a damaged file, each saying that the book must be repaired.
    agenda::AgendaItem item;
    item.id = 1;
    item.date = day;
    item.title = QStringLiteral("新的");
    const QString event = dir_.filePath(QStringLiteral("in.ics"));
    Write(event, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\nBEGIN:VEVENT\r\n"
                 "UID:a@b\r\nDTSTART;VALUE=DATE:20261224\r\nSUMMARY:平安夜\r\nEND:VEVENT\r\n"
                 "END:VCALENDAR\r\n");
    const std::vector<std::pair<const char*, std::optional<memo::NoteError>>> writes = {
        {"add",
         [&]() -> std::optional<memo::NoteError> {
             auto r = memo::AppendNote(path_, QStringLiteral("2026-01-05"), QStringLiteral("a"),
                                       QString(), QStringLiteral("是"));
             return r ? std::nullopt : std::optional(r.error());
         }()},
        {"add to the agenda",
         [&]() -> std::optional<memo::NoteError> {
             auto r = agenda::AppendAgendaItem(path_, item);
             return r ? std::nullopt : std::optional(r.error());
         }()},
        {"change",
         [&]() -> std::optional<memo::NoteError> {
             auto r = agenda::UpdateAgendaItem(path_, item);
             return r ? std::nullopt : std::optional(r.error());
         }()},
        {"delete",
         [&]() -> std::optional<memo::NoteError> {
             auto r = memo::RemoveNote(path_, QStringLiteral("2"));
             return r ? std::nullopt : std::optional(r.error());
         }()},
        {"mark shown",
         [&]() -> std::optional<memo::NoteError> {
             auto r = reminders::MarkShown(path_, 3, QDateTime(day, QTime(9, 0)));
             return r ? std::nullopt : std::optional(r.error());
         }()},
        {"import",
         ical::ImportIntoNoteDb(path_, *ical::ParseCalendar(Bytes(event)).calendar).failure},
        {"write many",
         [&]() -> std::optional<memo::NoteError> {
             auto r = agenda::WriteAgendaItems(path_, {item});
             return r ? std::nullopt : std::optional(r.error());
         }()},
        {"store UIDs",
         [&]() -> std::optional<memo::NoteError> {
             auto r = memo::AssignNoteUids(path_);
             return r ? std::nullopt : std::optional(r.error());
         }()},
    };
    for (const auto& [what, error] : writes) {
        if (sound) {
            EXPECT_FALSE(error.has_value()) << what << ": " << error->detail.toStdString();
            continue;
        }
        ASSERT_TRUE(error.has_value()) << what;
        EXPECT_EQ(error->kind, NoteErrorKind::Damaged) << what;
        const QString message = memo::DescribeNoteError(*error);
        EXPECT_TRUE(message.contains(QStringLiteral("必须先修复"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(dir_.path())))
            << message.toStdString();
    }
    if (!sound) {
        const ical::FileOutcome imported = ical::ImportCalendarFile(path_, event);
        EXPECT_FALSE(imported.ok);
        EXPECT_TRUE(imported.message.contains(QStringLiteral("必须先修复")))
            << imported.message.toStdString();
        EXPECT_EQ(Bytes(path_), before);
    }

    // Told once, whatever was tried; the store says so too.
    EXPECT_EQ(told_.size(), sound ? 0u : 1u);
    if (!told_.empty()) {
        EXPECT_EQ(told_.front().path, path_);
    }
    EXPECT_EQ(memo::IsNoteDbDamaged(path_), !sound);
}

// A damaged book exports the UIDs stored in it, read around the damage, and for the memos
// without one those the sound book gives.
TEST(DamagedBookUids, AreTheStoredOnesAndTheSoundBooksOwn) {
    QTemporaryDir dir;
    QString sql = QStringLiteral("CREATE TABLE memo_uid (id INTEGER PRIMARY KEY,"
                                 " uid TEXT NOT NULL UNIQUE);");
    const auto stored = [](int n) {
        return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
    };
    for (int n = 1; n <= 10; ++n)
        sql += QStringLiteral("INSERT INTO memo_uid VALUES (%1, '%2');").arg(n).arg(stored(n));
    const QByteArray good = Bytes(MakeGoodFile(dir.path(), sql));
    const QString sound = dir.filePath(QStringLiteral("sound.db"));
    const QString damaged = dir.filePath(QStringLiteral("damaged.db"));
    Write(sound, good);
    MakeDamagedFile(kMiddle, good, damaged);
    const auto soundItems = agenda::ReadAgenda(sound);
    const auto damagedItems = agenda::ReadAgenda(damaged);
    ASSERT_TRUE(soundItems.ok() && damagedItems.ok());
    EXPECT_TRUE(memo::IsNoteDbDamaged(damaged));
    ASSERT_EQ(soundItems->size(), 2000u);
    ASSERT_GT(damagedItems->size(), 1900u);
    QHash<qint64, QString> soundUids;
    for (const agenda::AgendaItem& item : *soundItems)
        soundUids.insert(item.id, item.uid);
    for (int n = 1; n <= 10; ++n)
        EXPECT_EQ(soundUids.value(n), stored(n));
    for (const agenda::AgendaItem& item : *damagedItems)
        EXPECT_EQ(item.uid, soundUids.value(item.id)) << item.id;
    memo::ForgetNoteDbCheck(sound);
    memo::ForgetNoteDbCheck(damaged);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedBook, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             return TestName(info.param.damage);
                         });

} // namespace
