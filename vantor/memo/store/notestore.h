#pragma once

#include "notedate.h"

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;

namespace vantor::memo {

// The memo book lives in one encrypted SQLite file, "note.db" beside the program, with the table
// `beiwang`. No connection stays open: every operation opens the file, runs one statement and
// closes it again, so that two running copies of the program can share the file. The file is
// delivered with the program and never created here.

// What went wrong, in the terms the caller reacts to.
enum class NoteErrorKind {
    Open,      // the file is missing or cannot be opened
    Key,       // the file does not open with our key: another password, or not a memo file
    Table,     // the file opens but has no memo table (or lacks one of its columns)
    Date,      // the date text is no real date
    NoSuchRow, // no memo has that id (or the id text is empty or not a number)
    Busy,      // another program kept the file locked longer than we wait
    Storage,   // reading or writing failed otherwise: damaged file, full disk, read-only file
    TooLong,   // the title or the content is longer than a memo may be (notelimits.h)
    Engine,    // the database engine (the SQLCipher library) cannot be loaded: no file opens
};

struct NoteError {
    NoteErrorKind kind;
    QString detail; // the engine's own words, for whoever debugs it
};

// One sentence in plain Chinese that tells the user what failed.
QString DescribeNoteError(const NoteError& error);

// The outcome of a store operation: a value, or the error that ended it.
template <typename T> class [[nodiscard]] NoteResult {
public:
    NoteResult(T value) : state_(std::move(value)) {}
    NoteResult(NoteError error) : state_(std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(state_); }
    const T& value() const { return std::get<0>(state_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const NoteError& error() const { return std::get<1>(state_); }

private:
    std::variant<T, NoteError> state_;
};

template <> class [[nodiscard]] NoteResult<void> {
public:
    NoteResult() = default;
    NoteResult(NoteError error) : error_(std::move(error)) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const NoteError& error() const { return *error_; }

private:
    std::optional<NoteError> error_;
};

// One memo as read. Every field may be absent (a NULL in the file); a stored date that cannot
// be read is absent too.
struct NoteRecord {
    std::optional<qint64> id;
    std::optional<NoteDate> sdate;
    std::optional<QString> stitle;
    std::optional<QString> scontent;
    std::optional<QString> stip; // "是" or "否": marked as a reminder in the editor
};

// An open, keyed connection; closed when it goes out of scope.
class NoteDb {
public:
    explicit NoteDb(sqlite3* handle) : handle_(handle) {}
    NoteDb(NoteDb&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    NoteDb& operator=(NoteDb&& other) noexcept;
    NoteDb(const NoteDb&) = delete;
    NoteDb& operator=(const NoteDb&) = delete;
    ~NoteDb();

    sqlite3* handle() const { return handle_; }

private:
    sqlite3* handle_;
};

// How long (at least) an operation waits for a file that another program is writing.
inline constexpr int kNoteBusyTimeoutMs = 5000;

// Opens the memo file at `path` for reading and writing and keys it. A missing file is an Open
// error; a wrong key shows only with the first statement (a Key error there).
NoteResult<NoteDb> OpenNoteDb(const QString& path);

// Sorts a failure of the engine on `db` (result code `rc`) into the kinds above, for code that
// runs its own statements on an OpenNoteDb connection.
NoteError NoteErrorFromEngine(sqlite3* db, int rc);

// The newest memos by date, newest first: 20, or more when several memos share the date of the
// twentieth. Memos of the same date come newest entry first.
NoteResult<std::vector<NoteRecord>> ReadLatestNotes(const QString& path);

// How many memos are dated `today` with no time of day.
NoteResult<int> CountTodayNotes(const QString& path, const QDate& today = QDate::currentDate());

// Adds a memo. The date text is read by ParseNoteDate; when it is no date, nothing is written and
// the error is a Date error. Title, content and flag are stored exactly as given.
NoteResult<void> AppendNote(const QString& path, const QString& dateText, const QString& title,
                            const QString& content, const QString& reminderFlag);

// Deletes the memo whose id is written in `idText` (as the memo list holds it). An id that is
// empty, not a number or of no memo is a NoSuchRow error and deletes nothing.
NoteResult<void> RemoveNote(const QString& path, const QString& idText);

} // namespace vantor::memo
