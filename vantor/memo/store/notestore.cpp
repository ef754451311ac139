/*
 * Reads, counts, adds and removes memos in the `beiwang` table, and turns store errors into user
 * messages. Each read hands ReadNoteBook two routes: an SQL query, and a salvage read that
 * rebuilds the same result in memory from the rows it can recover. Each write opens the book for
 * writing, prepares its statement and calls BackUpBeforeWriting. It then changes the memo and its
 * `memo_uid` row inside one immediate transaction, committed as the last step. An early return
 * skips the commit.
 */
#include "notestore.h"

#include "notebackup.h"
#include "notecheck.h"
#include "notekey.h"
#include "notelimits.h"
#include "notesalvage.h"
#include "noteuid.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace vantor::memo {

namespace {

// An id as the memo list holds it: an optionally signed whole number, blanks around it allowed.
std::optional<qint64> parseId(const QString& idText) {
    // At most 18 digits, so toLongLong cannot overflow qint64. For example, " +42 " gives 42,
    // while a 19-digit text gives nullopt.
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*([-+]?\d{1,18})\s*$)"));
    const QRegularExpressionMatch m = pattern.match(idText);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toLongLong();
}

// A memo as the damaged-file reads find it, with the date text it is sorted by.
struct SalvagedNote {
    // Absent when the stored date text cannot be parsed, even though storedDate still holds it.
    NoteRecord note;
    // The raw text, kept because the ordering compares text as SQL does, not parsed dates.
    std::optional<QString> storedDate;
};

// Rows come back through a callback; the first failure of opening or reading ends the call with
// that error. The three text fields are read only when the row has more than three columns, so the
// two-column counting read leaves them absent.
NoteResult<std::vector<SalvagedNote>> salvageNotes(const QString& path, const QString& columns) {
    auto db = OpenForSalvage(path);
    if (!db)
        return db.error();
    std::vector<SalvagedNote> notes;
    const auto read =
        SalvageRows(db->handle(), QStringLiteral("beiwang"), columns, [&](sqlite3_stmt* s) {
            const NoteRow row(s);
            SalvagedNote found;
            found.storedDate = row.text(2);
            found.note.id = row.integer(1);
            if (found.storedDate)
                found.note.sdate = ParseNoteDate(*found.storedDate);
            if (row.columnCount() > 3) {
                found.note.stitle = row.text(3);
                found.note.scontent = row.text(4);
                found.note.stip = row.text(5);
            }
            notes.push_back(std::move(found));
        });
    if (!read)
        return read.error();
    return notes;
}

// The newest memos of a damaged file, chosen and ordered as the list's query does: by date
// text, newest first, undated last, ties by id; every memo sharing the twentieth date is kept.
NoteResult<std::vector<NoteRecord>> readLatestAroundDamage(const QString& path) {
    auto salvaged = salvageNotes(path, QStringLiteral("id, sdate, stitle, scontent, stip"));
    if (!salvaged)
        return salvaged.error();
    std::vector<SalvagedNote>& all = *salvaged;
    // Mirrors "ORDER BY sdate DESC, id DESC", in which SQLite puts NULL dates last. Dated rows
    // come before undated ones, then date text runs descending, then id descending, with a missing
    // id treated as 0.
    std::stable_sort(all.begin(), all.end(), [](const SalvagedNote& a, const SalvagedNote& b) {
        if (a.storedDate.has_value() != b.storedDate.has_value())
            return a.storedDate.has_value();
        if (a.storedDate && *a.storedDate != *b.storedDate)
            return *a.storedDate > *b.storedDate;
        return a.note.id.value_or(0) > b.note.id.value_or(0);
    });
    std::vector<NoteRecord> notes;
    // With 20 rows or fewer, there is no cutoff and all are kept. If the twentieth row is undated,
    // the cutoff is empty and every row is kept, as the query's second half does. Example: with 25
    // rows whose 20th and 21st both carry the same date text, the loop keeps 21 rows and stops at
    // the first row with a smaller date text or no date.
    const std::optional<QString> cutoff =
        all.size() > 20 ? all[19].storedDate : std::optional<QString>();
    for (SalvagedNote& found : all) {
        if (cutoff && (!found.storedDate || *found.storedDate < *cutoff))
            break;
        notes.push_back(std::move(found.note));
    }
    return notes;
}

// Compares raw date text with DayText(today), so undated memos and dates stored with a time of day
// are not counted.
NoteResult<int> countTodayAroundDamage(const QString& path, const QDate& today) {
    const auto salvaged = salvageNotes(path, QStringLiteral("id, sdate"));
    if (!salvaged)
        return salvaged.error();
    const QString day = DayText(today);
    return static_cast<int>(
        std::count_if(salvaged->begin(), salvaged->end(),
                      [&](const SalvagedNote& found) { return found.storedDate == day; }));
}

// Newest dates first; every memo that shares the date of the twentieth is kept. Undated memos
// (which this program never writes) sort last, so they come only when fewer than twenty memos
// carry a date. Both halves walk the date index; neither reads the whole table.
constexpr char kLatestSql[] =
    "SELECT id, sdate, stitle, scontent, stip FROM beiwang"
    " WHERE sdate >= coalesce((SELECT sdate FROM beiwang ORDER BY sdate DESC LIMIT 1 OFFSET 19),"
    "                         '')"
    " UNION ALL"
    " SELECT id, sdate, stitle, scontent, stip FROM beiwang"
    " WHERE sdate IS NULL"
    "   AND (SELECT sdate FROM beiwang ORDER BY sdate DESC LIMIT 1 OFFSET 19) IS NULL"
    " ORDER BY sdate DESC, id DESC";

// Equality on the text, so a stored value with a time of day does not match the day text.
constexpr char kCountSql[] = "SELECT count(*) FROM beiwang WHERE sdate = ?1";

// The id is left out so the engine assigns it; AppendNote then reads it back with lastInsertId.
constexpr char kAppendSql[] =
    "INSERT INTO beiwang (sdate, stitle, scontent, stip) VALUES (?1, ?2, ?3, ?4)";

constexpr char kRemoveSql[] = "DELETE FROM beiwang WHERE id = ?1";

} // namespace

QString DescribeNoteError(const NoteError& error) {
    // The file and the folder that holds it, as the data-folder rule chose them.
    const QFileInfo file(error.path.isEmpty() ? QStringLiteral("note.db") : error.path);
    const QString name = file.fileName();
    const QString folder = QDir::toNativeSeparators(file.absolutePath());
    const bool located = !error.path.isEmpty();
    // "备忘录数据库 note.db（在 <folder> 中）"
    const QString book = located ? QStringLiteral("备忘录数据库 %1（在 %2 中）").arg(name, folder)
                                 : QStringLiteral("备忘录数据库 %1").arg(name);
    // Storage breaks out to the general read-and-write message below, which also covers any value
    // not listed here.
    switch (error.kind) {
    case NoteErrorKind::Open:
        if (located)
            return QStringLiteral("无法打开备忘录数据库 %1，请确认它在文件夹 %2 中并且可以读写。")
                .arg(name, folder);
        return QStringLiteral("无法打开备忘录数据库 %1，请确认它存在并且可以读写。").arg(name);
    case NoteErrorKind::Key:
        return QStringLiteral("%1无法读取：文件已损坏，或不是本程序的备忘录数据库。").arg(book);
    case NoteErrorKind::Table:
        return QStringLiteral("%1中没有完整的备忘录表，文件可能已损坏。").arg(book);
    case NoteErrorKind::Date:
        return QStringLiteral("日期无效，请按 yyyy-mm-dd 的格式填写日期，例如 2026-12-12。");
    case NoteErrorKind::NoSuchRow:
        return QStringLiteral("要删除的备忘录已不存在，可能已被删除。");
    case NoteErrorKind::Busy:
        return QStringLiteral("%1正被另一个程序使用，请稍后再试。").arg(book);
    case NoteErrorKind::TooLong:
        return QStringLiteral("备忘录太长：主题最多 %1 个字，内容最多 1 MB。")
            .arg(kMaxNoteTitleChars);
    case NoteErrorKind::Damaged:
        return QStringLiteral("%1已损坏，必须先修复才能保存更改。这次没有写入任何内容，"
                              "已有的备忘录也没有因此丢失；仍然可以查看能读出的备忘录。"
                              "下次启动本程序时会再次提示修复。")
            .arg(book);
    case NoteErrorKind::Engine:
        return QStringLiteral("找不到备忘录所需的 SQLCipher 数据库组件，备忘录无法读取或保存。"
                              "请安装该组件后重新启动 Vantor。");
    case NoteErrorKind::Storage:
        break;
    }
    return QStringLiteral("%1读写失败，文件可能已损坏、只读或磁盘已满。").arg(book);
}

NoteResult<std::vector<NoteRecord>> ReadLatestNotes(const QString& path) {
    return ReadNoteBook<std::vector<NoteRecord>>(
        path,
        [](const NoteDb& db) -> NoteResult<std::vector<NoteRecord>> {
            auto latest = Prepare(db, kLatestSql);
            if (!latest)
                return latest.error();
            std::vector<NoteRecord> notes;
            // A failed step ends the read with its error; a step that reports no further row
            // returns the memos collected so far.
            for (;;) {
                auto row = latest->step();
                if (!row)
                    return row.error();
                if (!*row)
                    return notes;
                NoteRecord note;
                note.id = latest->integer(0);
                // A date that cannot be parsed leaves sdate absent; the other fields are read
                // anyway.
                if (const auto stored = latest->text(1))
                    note.sdate = ParseNoteDate(*stored);
                note.stitle = latest->text(2);
                note.scontent = latest->text(3);
                note.stip = latest->text(4);
                notes.push_back(std::move(note));
            }
        },
        [&] { return readLatestAroundDamage(path); });
}

NoteResult<int> CountTodayNotes(const QString& path, const QDate& today) {
    return ReadNoteBook<int>(
        path,
        [&](const NoteDb& db) -> NoteResult<int> {
            auto count = Prepare(db, kCountSql);
            if (!count)
                return count.error();
            if (auto bound = count->bind(1, DayText(today)); !bound)
                return bound.error();
            // count(*) yields one row even when nothing matches; a missing value is taken as 0.
            auto row = count->step();
            if (!row)
                return row.error();
            return static_cast<int>(count->integer(0).value_or(0));
        },
        [&] { return countTodayAroundDamage(path, today); });
}

NoteResult<void> AppendNote(const QString& path, const QString& dateText, const QString& title,
                            const QString& content, const QString& reminderFlag) {
    // The date and the sizes are checked before the file is opened, so bad input neither opens the
    // file nor triggers a backup.
    const std::optional<NoteDate> date = ParseNoteDate(dateText);
    if (!date)
        return NoteError{NoteErrorKind::Date, QStringLiteral("not a date: \"%1\"").arg(dateText)};
    if (const std::optional<QString> tooLong = NoteSizeProblem(title, content))
        return NoteError{NoteErrorKind::TooLong, *tooLong};
    auto db = OpenNoteBook(path, NoteAccess::Write);
    if (!db)
        return db.error();
    auto append = Prepare(*db, kAppendSql);
    if (!append)
        return append.error();
    // Runs only after the open and the prepare succeed, and before the transaction begins.
    BackUpBeforeWriting(path);
    // The memo and its UID together, or neither.
    auto transaction = Transaction::Begin(*db, Transaction::Mode::Immediate);
    if (!transaction)
        return transaction.error();
    // Order matches ?1 to ?4. The date is stored in StoredNoteDate form, not as the text the
    // caller typed.
    const QString columns[] = {StoredNoteDate(*date), title, content, reminderFlag};
    for (int i = 0; i < 4; ++i) {
        if (auto bound = append->bind(i + 1, columns[i]); !bound)
            return bound;
    }
    if (auto added = append->run(); !added)
        return added;
    // Created inside the same transaction, so a book that lacks the table gains it only if the
    // memo is committed.
    if (auto made = EnsureNoteUidTable(*db); !made)
        return made;
    // lastInsertId is the row that the INSERT just added on this connection; it gets a fresh
    // random UID.
    if (auto set = SetNoteUid(*db, db->lastInsertId(), NewNoteUid()); !set)
        return set;
    // Commit is the final step, and its result is what the caller receives.
    return transaction->commit();
}

NoteResult<void> RemoveNote(const QString& path, const QString& idText) {
    const std::optional<qint64> id = parseId(idText);
    if (!id)
        return NoteError{NoteErrorKind::NoSuchRow, QStringLiteral("not an id: \"%1\"").arg(idText)};
    auto db = OpenNoteBook(path, NoteAccess::Write);
    if (!db)
        return db.error();
    auto remove = Prepare(*db, kRemoveSql);
    if (!remove)
        return remove.error();
    BackUpBeforeWriting(path);
    auto transaction = Transaction::Begin(*db, Transaction::Mode::Immediate);
    if (!transaction)
        return transaction.error();
    if (auto bound = remove->bind(1, *id); !bound)
        return bound;
    if (auto removed = remove->run(); !removed)
        return removed;
    // No row had that id. Returning before the commit means nothing is written, and the caller
    // gets NoSuchRow.
    if (db->changes() == 0)
        return NoteError{NoteErrorKind::NoSuchRow, QStringLiteral("no memo with id %1").arg(*id)};
    // Removes the UID row in the same transaction. DropNoteUid succeeds without doing anything
    // when the book has no `memo_uid` table.
    if (auto dropped = DropNoteUid(*db, *id); !dropped)
        return dropped;
    return transaction->commit();
}

} // namespace vantor::memo
