// What SQLCipher's functions answer when the library cannot be loaded (see standins.cmake):
// nothing opens, every step fails, and the engine's messages say why. Callers see the failures
// they already handle; the engine's version number, never 0 otherwise, is 0.
#include <sqlite3.h>

namespace {
constexpr char kMissing[] = "the SQLCipher library cannot be loaded";

// Nulls the caller's handle, since a failed open leaves no usable connection, so code that checks
// or closes it afterwards sees null.
int cannotOpen(sqlite3** db) {
    if (db)
        *db = nullptr;
    return SQLITE_CANTOPEN;
}
} // namespace

extern "C" {

int vantor_missing_sqlite3_open(const char*, sqlite3** db) {
    return cannotOpen(db);
}
int vantor_missing_sqlite3_open16(const void*, sqlite3** db) {
    return cannotOpen(db);
}
int vantor_missing_sqlite3_open_v2(const char*, sqlite3** db, int, const char*) {
    return cannotOpen(db);
}
// Both out-pointers are cleared, so a caller looping over the tail or finalizing the statement
// finds nothing left; prepare_v3 drops its flags and forwards here.
int vantor_missing_sqlite3_prepare_v2(sqlite3*, const char*, int, sqlite3_stmt** statement,
                                      const char** tail) {
    if (tail)
        *tail = nullptr;
    if (statement)
        *statement = nullptr;
    return SQLITE_CANTOPEN;
}
int vantor_missing_sqlite3_prepare_v3(sqlite3* db, const char* sql, int bytes, unsigned int,
                                      sqlite3_stmt** statement, const char** tail) {
    return vantor_missing_sqlite3_prepare_v2(db, sql, bytes, statement, tail);
}
// The callback is never called, and the message is set to null, so there is nothing to free.
int vantor_missing_sqlite3_exec(sqlite3*, const char*, int (*)(void*, int, char**, char**), void*,
                                char** message) {
    if (message)
        *message = nullptr;
    return SQLITE_CANTOPEN;
}
// Steps, keys and backups fail with the same code that open returns, which the errcode functions
// below report too.
int vantor_missing_sqlite3_step(sqlite3_stmt*) {
    return SQLITE_CANTOPEN;
}
int vantor_missing_sqlite3_key(sqlite3*, const void*, int) {
    return SQLITE_CANTOPEN;
}
int vantor_missing_sqlite3_key_v2(sqlite3*, const char*, const void*, int) {
    return SQLITE_CANTOPEN;
}
int vantor_missing_sqlite3_backup_step(sqlite3_backup*, int) {
    return SQLITE_CANTOPEN;
}
int vantor_missing_sqlite3_errcode(sqlite3*) {
    return SQLITE_CANTOPEN;
}
int vantor_missing_sqlite3_extended_errcode(sqlite3*) {
    return SQLITE_CANTOPEN;
}
// One static text answers for every handle and code, so the pointer stays valid for the program's
// lifetime.
const char* vantor_missing_sqlite3_errmsg(sqlite3*) {
    return kMissing;
}
const char* vantor_missing_sqlite3_errstr(int) {
    return kMissing;
}
const char* vantor_missing_sqlite3_libversion() {
    return "";
}
int vantor_missing_sqlite3_libversion_number() {
    return 0;
}

} // extern "C"
