#include "notestore.h"

#include "notebackup.h"
#include "notecheck.h"
#include "notekey.h"
#include "notelimits.h"
#include "notesalvage.h"

#include <QByteArray>
#include <QDebug>
#include <QHash>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

namespace vantor::memo {

namespace {

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

QString engineText(sqlite3* db, int rc) {
    const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return QStringLiteral("SQLite %1: %2").arg(rc).arg(QString::fromUtf8(message));
}

} // namespace

// Sorts an SQLite failure into the kinds the callers tell apart.
NoteError NoteErrorFrom(sqlite3* db, int rc) {
    const QString detail = engineText(db, rc);
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
        return {NoteErrorKind::Key, detail};
    case SQLITE_CANTOPEN:
        // The engine's library could not be loaded with the first call (vantor/lazylink): its
        // stand-ins refuse every file, and the engine has no version.
        if (sqlite3_libversion_number() == 0)
            return {NoteErrorKind::Engine, detail};
        [[fallthrough]];
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return {NoteErrorKind::Open, detail};
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return {NoteErrorKind::Busy, detail};
    case SQLITE_ERROR:
        if (detail.contains(QLatin1String("no such table")) ||
            detail.contains(QLatin1String("no such column")) ||
            detail.contains(QLatin1String("has no column")))
            return {NoteErrorKind::Table, detail};
        return {NoteErrorKind::Storage, detail};
    default:
        return {NoteErrorKind::Storage, detail};
    }
}

namespace {

NoteError errorFrom(sqlite3* db, int rc) {
    return NoteErrorFrom(db, rc);
}

// Called while another program holds the file locked. Polls every millisecond: a writer holds
// the lock for a few milliseconds at a time, and the engine's own growing back-off (up to 100 ms
// between tries) keeps missing the short gaps between the writes of a busy second program.
int waitForLock(void*, int attempts) {
    if (attempts >= kNoteBusyTimeoutMs)
        return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

// Binds text with its exact length, so that nothing in it is cut or interpreted.
int bindText(sqlite3_stmt* statement, int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return sqlite3_bind_text(statement, index, utf8.constData(), static_cast<int>(utf8.size()),
                             SQLITE_TRANSIENT);
}

std::optional<QString> columnText(sqlite3_stmt* statement, int column) {
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

// An id as the memo list holds it: an optionally signed whole number, blanks around it allowed.
std::optional<qint64> parseId(const QString& idText) {
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*([-+]?\d{1,18})\s*$)"));
    const QRegularExpressionMatch m = pattern.match(idText);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toLongLong();
}

// One operation: its own connection and its one statement. Members are destroyed in reverse
// order, so the statement is finalised before the connection closes.
// A failure that shows damage has the file checked again.
struct Operation {
    NoteDb db;
    Statement statement;
    QString path;

    sqlite3_stmt* get() const { return statement.get(); }
    NoteError fail(int rc) const {
        NoteError error = errorFrom(db.handle(), rc);
        CheckNoteDbAfterFailure(path, rc);
        return error;
    }
};

// The file is checked before the first operation of the process.
NoteResult<Operation> startOperation(const QString& path, const char* sql) {
    CheckNoteDbOnce(path);
    auto db = OpenNoteDb(path);
    if (!db)
        return db.error();
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db->handle(), sql, -1, &raw, nullptr);
    Statement statement(raw);
    if (rc != SQLITE_OK) {
        NoteError error = errorFrom(db->handle(), rc);
        CheckNoteDbAfterFailure(path, rc);
        return error;
    }
    return Operation{std::move(*db), std::move(statement), path};
}

// A memo as the damaged-file reads find it, with the date text it is sorted by.
struct SalvagedNote {
    NoteRecord note;
    std::optional<QString> storedDate;
};

NoteResult<std::vector<SalvagedNote>> salvageNotes(const QString& path, const QString& columns) {
    auto db = OpenForSalvage(path);
    if (!db)
        return db.error();
    std::vector<SalvagedNote> notes;
    const auto read =
        SalvageRows(db->handle(), QStringLiteral("beiwang"), columns, [&](sqlite3_stmt* s) {
            SalvagedNote found;
            found.storedDate = columnText(s, 2);
            if (sqlite3_column_type(s, 1) != SQLITE_NULL)
                found.note.id = sqlite3_column_int64(s, 1);
            if (found.storedDate)
                found.note.sdate = ParseNoteDate(*found.storedDate);
            if (sqlite3_column_count(s) > 3) {
                found.note.stitle = columnText(s, 3);
                found.note.scontent = columnText(s, 4);
                found.note.stip = columnText(s, 5);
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
    std::stable_sort(all.begin(), all.end(), [](const SalvagedNote& a, const SalvagedNote& b) {
        if (a.storedDate.has_value() != b.storedDate.has_value())
            return a.storedDate.has_value();
        if (a.storedDate && *a.storedDate != *b.storedDate)
            return *a.storedDate > *b.storedDate;
        return a.note.id.value_or(0) > b.note.id.value_or(0);
    });
    std::vector<NoteRecord> notes;
    const std::optional<QString> cutoff =
        all.size() > 20 ? all[19].storedDate : std::optional<QString>();
    for (SalvagedNote& found : all) {
        if (cutoff && (!found.storedDate || *found.storedDate < *cutoff))
            break;
        notes.push_back(std::move(found.note));
    }
    return notes;
}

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

constexpr char kCountSql[] = "SELECT count(*) FROM beiwang WHERE sdate = ?1";

constexpr char kAppendSql[] =
    "INSERT INTO beiwang (sdate, stitle, scontent, stip) VALUES (?1, ?2, ?3, ?4)";

constexpr char kRemoveSql[] = "DELETE FROM beiwang WHERE id = ?1";

} // namespace

QString DescribeNoteError(const NoteError& error) {
    switch (error.kind) {
    case NoteErrorKind::Open:
        return QStringLiteral("无法打开备忘录数据库 note.db，请确认它在程序目录中并且可以读写。");
    case NoteErrorKind::Key:
        return QStringLiteral(
            "备忘录数据库 note.db 无法读取：文件已损坏，或不是本程序的备忘录数据库。");
    case NoteErrorKind::Table:
        return QStringLiteral("备忘录数据库 note.db 中没有完整的备忘录表，文件可能已损坏。");
    case NoteErrorKind::Date:
        return QStringLiteral("日期无效，请按 yyyy-mm-dd 的格式填写日期，例如 2026-12-12。");
    case NoteErrorKind::NoSuchRow:
        return QStringLiteral("要删除的备忘录已不存在，可能已被删除。");
    case NoteErrorKind::Busy:
        return QStringLiteral("备忘录数据库正被另一个程序使用，请稍后再试。");
    case NoteErrorKind::TooLong:
        return QStringLiteral("备忘录太长：主题最多 %1 个字，内容最多 1 MB。")
            .arg(kMaxNoteTitleChars);
    case NoteErrorKind::Engine:
        return QStringLiteral("找不到备忘录所需的 SQLCipher 数据库组件，备忘录无法读取或保存。"
                              "请安装该组件后重新启动 Vantor。");
    case NoteErrorKind::Storage:
        break;
    }
    return QStringLiteral("备忘录数据库读写失败，文件可能已损坏、只读或磁盘已满。");
}

NoteDb& NoteDb::operator=(NoteDb&& other) noexcept {
    if (this != &other) {
        if (handle_)
            sqlite3_close_v2(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

NoteDb::~NoteDb() {
    if (handle_)
        sqlite3_close_v2(handle_);
}

NoteResult<NoteDb> OpenNoteDb(const QString& path) {
    sqlite3* raw = nullptr;
    // No SQLITE_OPEN_CREATE: a missing file stays missing and is reported.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    NoteDb db(raw);
    if (rc != SQLITE_OK) {
        NoteError error = errorFrom(raw, rc);
        if (error.kind == NoteErrorKind::Storage)
            error.kind = NoteErrorKind::Open;
        return error;
    }
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_handler(raw, waitForLock, nullptr);
    if (const int keyRc = ApplyNoteKey(raw); keyRc != SQLITE_OK)
        return errorFrom(raw, keyRc);
    return db;
}

NoteError NoteErrorFromEngine(sqlite3* db, int rc) {
    return errorFrom(db, rc);
}

NoteResult<std::vector<NoteRecord>> ReadLatestNotes(const QString& path) {
    auto op = startOperation(path, kLatestSql);
    if (IsNoteDbDamaged(path))
        return readLatestAroundDamage(path);
    if (!op)
        return op.error();
    std::vector<NoteRecord> notes;
    sqlite3_stmt* s = op->get();
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        NoteRecord note;
        if (sqlite3_column_type(s, 0) != SQLITE_NULL)
            note.id = sqlite3_column_int64(s, 0);
        if (const auto stored = columnText(s, 1))
            note.sdate = ParseNoteDate(*stored);
        note.stitle = columnText(s, 2);
        note.scontent = columnText(s, 3);
        note.stip = columnText(s, 4);
        notes.push_back(std::move(note));
    }
    if (rc != SQLITE_DONE) {
        NoteError error = op->fail(rc);
        if (IsNoteDbDamaged(path)) {
            return readLatestAroundDamage(path);
        }
        return error;
    }
    return notes;
}

NoteResult<int> CountTodayNotes(const QString& path, const QDate& today) {
    auto op = startOperation(path, kCountSql);
    if (IsNoteDbDamaged(path))
        return countTodayAroundDamage(path, today);
    if (!op)
        return op.error();
    sqlite3_stmt* s = op->get();
    bindText(s, 1, DayText(today));
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW) {
        NoteError error = op->fail(rc);
        if (IsNoteDbDamaged(path)) {
            return countTodayAroundDamage(path, today);
        }
        return error;
    }
    return sqlite3_column_int(s, 0);
}

NoteResult<void> AppendNote(const QString& path, const QString& dateText, const QString& title,
                            const QString& content, const QString& reminderFlag) {
    const std::optional<NoteDate> date = ParseNoteDate(dateText);
    if (!date)
        return NoteError{NoteErrorKind::Date, QStringLiteral("not a date: \"%1\"").arg(dateText)};
    if (const std::optional<QString> tooLong = NoteSizeProblem(title, content))
        return NoteError{NoteErrorKind::TooLong, *tooLong};
    auto op = startOperation(path, kAppendSql);
    if (!op)
        return op.error();
    BackUpBeforeWriting(path);
    sqlite3_stmt* s = op->get();
    bindText(s, 1, StoredNoteDate(*date));
    bindText(s, 2, title);
    bindText(s, 3, content);
    bindText(s, 4, reminderFlag);
    if (const int rc = sqlite3_step(s); rc != SQLITE_DONE)
        return op->fail(rc);
    return {};
}

NoteResult<void> RemoveNote(const QString& path, const QString& idText) {
    const std::optional<qint64> id = parseId(idText);
    if (!id)
        return NoteError{NoteErrorKind::NoSuchRow, QStringLiteral("not an id: \"%1\"").arg(idText)};
    auto op = startOperation(path, kRemoveSql);
    if (!op)
        return op.error();
    BackUpBeforeWriting(path);
    sqlite3_stmt* s = op->get();
    sqlite3_bind_int64(s, 1, *id);
    if (const int rc = sqlite3_step(s); rc != SQLITE_DONE)
        return op->fail(rc);
    if (sqlite3_changes(op->db.handle()) == 0)
        return NoteError{NoteErrorKind::NoSuchRow, QStringLiteral("no memo with id %1").arg(*id)};
    return {};
}

} // namespace vantor::memo
