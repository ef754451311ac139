#pragma once

// The one way into the memo file: opening it with the key, checking it for damage once per
// process, statements, transactions and the sorting of the engine's failures. Every reader and
// writer of note.db goes through here; only this layer, the salvage scan and the repair talk to
// the engine directly.
//
// No exceptions: every step that can fail returns a NoteResult.

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace vantor::memo {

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
    Damaged,   // the file is known to be damaged: nothing is written into it until it is repaired
    Engine,    // the database engine (the SQLCipher library) cannot be loaded: no file opens
};

struct NoteError {
    NoteError(NoteErrorKind kind, QString detail, QString path = {}, int code = 0)
        : kind(kind), detail(std::move(detail)), path(std::move(path)), code(code) {}

    NoteErrorKind kind;
    QString detail; // the engine's own words, for whoever debugs it
    QString path;   // the memo file the operation was given, when the error concerns it
    int code;       // the engine's result code, 0 when the engine did not fail
};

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

// Sorts a failure of the engine on `db` (result code `rc`) into the kinds above; `path` is the
// file the connection has open. The one mapping of engine codes for the whole memo book.
NoteError NoteErrorFrom(sqlite3* db, int rc, const QString& path = {});

// Whether an engine result code means the file itself is damaged (or not a memo file at all).
bool IsDamageCode(int rc);

// How long (at least) an operation waits for a file that another program is writing.
inline constexpr int kNoteBusyTimeoutMs = 5000;

// An open, keyed connection; closed when it goes out of scope. A connection of the store
// (OpenNoteBook) has every failure that shows damage checked: the file is checked again and the
// damage listener told.
class NoteDb {
public:
    explicit NoteDb(sqlite3* handle, QString path = {}, bool watched = false)
        : handle_(handle), path_(std::move(path)), watched_(watched) {}
    NoteDb(NoteDb&& other) noexcept
        : handle_(std::exchange(other.handle_, nullptr)), path_(std::move(other.path_)),
          watched_(other.watched_) {}
    NoteDb& operator=(NoteDb&& other) noexcept;
    NoteDb(const NoteDb&) = delete;
    NoteDb& operator=(const NoteDb&) = delete;
    ~NoteDb();

    sqlite3* handle() const { return handle_; }
    const QString& path() const { return path_; }
    bool watched() const { return watched_; }

    // Runs `sql` (one or more statements without parameters or results).
    NoteResult<void> exec(const char* sql) const;
    // The id of the row the last INSERT added, and how many rows the last change touched.
    qint64 lastInsertId() const;
    int changes() const;
    // The error for the engine's result `rc` on this connection; on a store connection a result
    // that shows damage has the file checked again first.
    NoteError fail(int rc) const;

private:
    sqlite3* handle_;
    QString path_;
    bool watched_;
};

// Opens the memo file at `path` for reading and writing and keys it, without any check. A
// missing file is an Open error; a wrong key shows only with the first statement (a Key error).
// For the check, the repair and the backup; the store's operations use OpenNoteBook.
NoteResult<NoteDb> OpenNoteDb(const QString& path);

// What an operation is going to do with the memo book.
enum class NoteAccess { Read, Write };

// Opens the memo book for one operation of the store. The file is checked for damage before the
// first operation of the process on it; a file known damaged is refused for writing (a Damaged
// error, and nothing is opened), while reading goes on.
NoteResult<NoteDb> OpenNoteBook(const QString& path, NoteAccess access);

// The columns of the current row of a statement. A NULL reads as nothing.
class NoteRow {
public:
    explicit NoteRow(sqlite3_stmt* statement) : statement_(statement) {}

    int columnCount() const;
    bool isNull(int column) const;
    std::optional<QString> text(int column) const;
    std::optional<qint64> integer(int column) const;
    // The stored bytes as they are (empty for NULL), for readers that parse them directly.
    QByteArrayView utf8(int column) const;

    sqlite3_stmt* handle() const { return statement_; }

protected:
    sqlite3_stmt* statement_;
};

// A prepared statement; finalized when it goes out of scope. Parameters count from 1, columns
// from 0.
class Statement : public NoteRow {
public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Text is bound with its exact length, so that nothing in it is cut or interpreted.
    NoteResult<void> bind(int index, const QString& text);
    NoteResult<void> bind(int index, qint64 number);
    NoteResult<void> bind(int index, std::nullptr_t);

    // The next row: true when there is one (read it through the column accessors), false at
    // the end.
    NoteResult<bool> step();
    // Runs a statement that returns no rows to its end.
    NoteResult<void> run();
    // Makes the statement ready to run again; the bound values stay.
    void reset();

private:
    friend NoteResult<Statement> Prepare(const NoteDb& db, QByteArrayView sql);

    Statement(sqlite3_stmt* statement, sqlite3* db, const QString& path, bool watched)
        : NoteRow(statement), db_(db), path_(path), watched_(watched) {}
    NoteError fail(int rc) const;

    sqlite3* db_;
    QString path_;
    bool watched_;
};

NoteResult<Statement> Prepare(const NoteDb& db, QByteArrayView sql);

// Whether the file has the table `name` (the tables beside the memo table are made on the first
// write that needs them, so an older file may lack them).
NoteResult<bool> HasTable(const NoteDb& db, const QString& name);

// A transaction on a connection: rolled back when it goes out of scope unless commit() ran. A
// deferred transaction takes the file's lock at its first read (for reads that should see one
// state of the file); an immediate one takes the write lock at once.
class Transaction {
public:
    enum class Mode { Deferred, Immediate };

    static NoteResult<Transaction> Begin(const NoteDb& db, Mode mode);

    Transaction(Transaction&& other) noexcept
        : db_(std::exchange(other.db_, nullptr)), path_(std::move(other.path_)),
          watched_(other.watched_) {}
    Transaction& operator=(Transaction&&) = delete;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    NoteResult<void> commit();

private:
    explicit Transaction(const NoteDb& db)
        : db_(db.handle()), path_(db.path()), watched_(db.watched()) {}
    sqlite3* db_; // null once committed or rolled back
    QString path_;
    bool watched_;
};

// What a check found wrong with a memo file.
struct NoteDamage {
    QString path;
    QString detail; // the engine's first words about it, for whoever debugs it
};

// The store checks each file once per process, before the first operation on it, and again when
// an operation fails with damage. The listener hears of a damaged file once per process; it
// runs inside the store operation that found the damage, so it should only note it and act
// later. Reads of a damaged file then go around the damage; writes are refused until a repair
// has put a sound file in its place, and the daily backup leaves it alone so that good backups
// are not pushed out by damaged copies.
using NoteDamageListener = std::function<void(const NoteDamage&)>;
void SetNoteDamageListener(NoteDamageListener listener);

// Whether the store has found the file damaged in this process.
bool IsNoteDbDamaged(const QString& path);

// Forgets what the store knows of the file, so that the next operation checks it again (after a
// repair has put a new file there).
void ForgetNoteDbCheck(const QString& path);

// The check before the first operation, and the check after an operation failed with the
// result code `rc`. OpenNoteBook and the store's connections run them.
void CheckNoteDbOnce(const QString& path);
void CheckNoteDbAfterFailure(const QString& path, int rc);

// A read of the memo book that goes around damage: `read` runs on a store connection; when the
// file is known damaged, or the read finds it so, `aroundDamage` (which reads what is left, see
// notesalvage.h) gives the answer instead.
template <typename T, typename Read, typename AroundDamage>
NoteResult<T> ReadNoteBook(const QString& path, Read read, AroundDamage aroundDamage) {
    {
        auto db = OpenNoteBook(path, NoteAccess::Read);
        if (!IsNoteDbDamaged(path)) {
            if (!db)
                return db.error();
            NoteResult<T> result = read(*db);
            if (result || !IsNoteDbDamaged(path))
                return result;
        }
    }
    return aroundDamage();
}

} // namespace vantor::memo
