#include "notesql.h"

#include "notekey.h"

#include <QByteArray>

#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace vantor::memo {

namespace {

QString engineText(sqlite3* db, int rc) {
    const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return QStringLiteral("SQLite %1: %2").arg(rc).arg(QString::fromUtf8(message));
}

// The error for `rc` on a connection to `path`; a store connection has the file checked again
// when the result shows damage.
NoteError failOn(sqlite3* db, int rc, const QString& path, bool watched) {
    NoteError error = NoteErrorFrom(db, rc, path);
    if (watched)
        CheckNoteDbAfterFailure(path, rc);
    return error;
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

} // namespace

NoteError NoteErrorFrom(sqlite3* db, int rc, const QString& givenPath) {
    const QString detail = engineText(db, rc);
    // Without a path given, the connection's own file is the one the error concerns.
    const char* file = givenPath.isEmpty() && db ? sqlite3_db_filename(db, "main") : nullptr;
    const QString path = file ? QString::fromUtf8(file) : givenPath;
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
        return {NoteErrorKind::Key, detail, path, rc};
    case SQLITE_CANTOPEN:
        // The engine's library could not be loaded with the first call (vantor/lazylink): its
        // stand-ins refuse every file, and the engine has no version.
        if (sqlite3_libversion_number() == 0)
            return {NoteErrorKind::Engine, detail, path, rc};
        [[fallthrough]];
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return {NoteErrorKind::Open, detail, path, rc};
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return {NoteErrorKind::Busy, detail, path, rc};
    case SQLITE_ERROR:
        if (detail.contains(QLatin1String("no such table")) ||
            detail.contains(QLatin1String("no such column")) ||
            detail.contains(QLatin1String("has no column")))
            return {NoteErrorKind::Table, detail, path, rc};
        return {NoteErrorKind::Storage, detail, path, rc};
    default:
        return {NoteErrorKind::Storage, detail, path, rc};
    }
}

bool IsDamageCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// ---- connections

NoteDb& NoteDb::operator=(NoteDb&& other) noexcept {
    if (this != &other) {
        if (handle_)
            sqlite3_close_v2(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
        path_ = std::move(other.path_);
        watched_ = other.watched_;
    }
    return *this;
}

NoteDb::~NoteDb() {
    if (handle_)
        sqlite3_close_v2(handle_);
}

NoteResult<void> NoteDb::exec(const char* sql) const {
    if (const int rc = sqlite3_exec(handle_, sql, nullptr, nullptr, nullptr); rc != SQLITE_OK)
        return fail(rc);
    return {};
}

qint64 NoteDb::lastInsertId() const {
    return sqlite3_last_insert_rowid(handle_);
}

int NoteDb::changes() const {
    return sqlite3_changes(handle_);
}

NoteError NoteDb::fail(int rc) const {
    return failOn(handle_, rc, path_, watched_);
}

namespace {

NoteResult<NoteDb> openKeyed(const QString& path, bool watched) {
    sqlite3* raw = nullptr;
    // No SQLITE_OPEN_CREATE: a missing file stays missing and is reported.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    NoteDb db(raw, path, watched);
    if (rc != SQLITE_OK) {
        NoteError error = NoteErrorFrom(raw, rc, path);
        if (error.kind == NoteErrorKind::Storage)
            error.kind = NoteErrorKind::Open;
        return error;
    }
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_handler(raw, waitForLock, nullptr);
    if (const int keyRc = ApplyNoteKey(raw); keyRc != SQLITE_OK)
        return NoteErrorFrom(raw, keyRc, path);
    return db;
}

} // namespace

NoteResult<NoteDb> OpenNoteDb(const QString& path) {
    return openKeyed(path, false);
}

NoteResult<NoteDb> OpenNoteBook(const QString& path, NoteAccess access) {
    CheckNoteDbOnce(path);
    if (access == NoteAccess::Write && IsNoteDbDamaged(path))
        return NoteError{NoteErrorKind::Damaged,
                         QStringLiteral("the file is damaged; writing waits for its repair"), path};
    return openKeyed(path, true);
}

// ---- statements

int NoteRow::columnCount() const {
    return sqlite3_column_count(statement_);
}

bool NoteRow::isNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

// Each call into the engine takes the connection's lock, and the calendar reads thousands of
// rows a page: the type is asked only when the value alone cannot tell a NULL.
std::optional<QString> NoteRow::text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    if (!text)
        return isNull(column) ? std::nullopt : std::optional<QString>(QString());
    return QString::fromUtf8(text, sqlite3_column_bytes(statement_, column));
}

std::optional<qint64> NoteRow::integer(int column) const {
    const qint64 value = sqlite3_column_int64(statement_, column);
    if (value == 0 && isNull(column))
        return std::nullopt;
    return value;
}

QByteArrayView NoteRow::utf8(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return QByteArrayView(text, text ? sqlite3_column_bytes(statement_, column) : 0);
}

Statement::Statement(Statement&& other) noexcept
    : NoteRow(std::exchange(other.statement_, nullptr)), db_(other.db_),
      path_(std::move(other.path_)), watched_(other.watched_) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(statement_);
        statement_ = std::exchange(other.statement_, nullptr);
        db_ = other.db_;
        path_ = std::move(other.path_);
        watched_ = other.watched_;
    }
    return *this;
}

Statement::~Statement() {
    sqlite3_finalize(statement_);
}

NoteError Statement::fail(int rc) const {
    return failOn(db_, rc, path_, watched_);
}

NoteResult<void> Statement::bind(int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    const int rc = sqlite3_bind_text(statement_, index, utf8.constData(),
                                     static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        return fail(rc);
    return {};
}

NoteResult<void> Statement::bind(int index, qint64 number) {
    if (const int rc = sqlite3_bind_int64(statement_, index, number); rc != SQLITE_OK)
        return fail(rc);
    return {};
}

NoteResult<void> Statement::bind(int index, std::nullptr_t) {
    if (const int rc = sqlite3_bind_null(statement_, index); rc != SQLITE_OK)
        return fail(rc);
    return {};
}

NoteResult<bool> Statement::step() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    return fail(rc);
}

NoteResult<void> Statement::run() {
    for (;;) {
        auto row = step();
        if (!row)
            return row.error();
        if (!*row)
            return {};
    }
}

void Statement::reset() {
    sqlite3_reset(statement_);
}

NoteResult<Statement> Prepare(const NoteDb& db, QByteArrayView sql) {
    sqlite3_stmt* raw = nullptr;
    const int rc =
        sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
    Statement statement(raw, db.handle(), db.path(), db.watched());
    if (rc != SQLITE_OK)
        return db.fail(rc);
    return statement;
}

NoteResult<bool> HasTable(const NoteDb& db, const QString& name) {
    auto statement = Prepare(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    if (!statement)
        return statement.error();
    if (auto bound = statement->bind(1, name); !bound)
        return bound.error();
    return statement->step();
}

// ---- transactions

NoteResult<Transaction> Transaction::Begin(const NoteDb& db, Mode mode) {
    if (auto begun = db.exec(mode == Mode::Immediate ? "BEGIN IMMEDIATE" : "BEGIN"); !begun)
        return begun.error();
    return Transaction(db);
}

Transaction::~Transaction() {
    if (db_)
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

NoteResult<void> Transaction::commit() {
    sqlite3* db = std::exchange(db_, nullptr);
    if (const int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); rc != SQLITE_OK) {
        NoteError error = failOn(db, rc, path_, watched_);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return error;
    }
    return {};
}

} // namespace vantor::memo
