// The stand-ins for SQLCipher's functions: nothing of the library is loaded before the first
// call, and calls of every shape (integers, doubles, variadic, returned doubles and pointers)
// reach the real functions with their arguments intact, the first time and after.
#include <sqlite3.h>

#include "mapped.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LazySqlite, LoadedByTheFirstCallAndCallsArriveIntact) {
    // Nothing before: the program starts without the library or OpenSSL.
    EXPECT_FALSE(Mapped("libsqlcipher"));
    EXPECT_FALSE(Mapped("libcrypto"));

    // A variadic first call with doubles in vector registers and a count in %al.
    char* text = sqlite3_mprintf("%s|%d|%.3f|%lld|%.1f", "宋体", -7, 2.5, 1LL << 40, -0.5);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "宋体|-7|2.500|1099511627776|-0.5");
    sqlite3_free(text);
    EXPECT_TRUE(Mapped("libsqlcipher"));

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(db, "CREATE TABLE t (a REAL, b INTEGER, c TEXT)", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?, ?)", -1, &insert, nullptr),
              SQLITE_OK);
    const struct {
        double a;
        sqlite3_int64 b;
        const char* c;
    } rows[] = {{3.25, 1, "一"}, {-1e300, -(1LL << 62), "二"}, {0.0, 0, ""}};
    for (const auto& row : rows) {
        // A double, a 64-bit integer and six arguments, the last on no register of its own kind.
        ASSERT_EQ(sqlite3_bind_double(insert, 1, row.a), SQLITE_OK);
        ASSERT_EQ(sqlite3_bind_int64(insert, 2, row.b), SQLITE_OK);
        ASSERT_EQ(sqlite3_bind_text(insert, 3, row.c, -1, SQLITE_TRANSIENT), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
        ASSERT_EQ(sqlite3_reset(insert), SQLITE_OK);
    }
    sqlite3_finalize(insert);

    sqlite3_stmt* select = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT a, b, c FROM t ORDER BY rowid", -1, &select, nullptr),
              SQLITE_OK);
    for (const auto& row : rows) {
        ASSERT_EQ(sqlite3_step(select), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_double(select, 0), row.a); // returned in a vector register
        EXPECT_EQ(sqlite3_column_int64(select, 1), row.b);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(select, 2)), row.c);
    }
    EXPECT_EQ(sqlite3_step(select), SQLITE_DONE);
    sqlite3_finalize(select);

    // Keying goes through the same stand-ins, and with it the library's use of OpenSSL.
    sqlite3* keyed = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &keyed), SQLITE_OK);
    EXPECT_EQ(sqlite3_key(keyed, "x", 1), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(keyed, "CREATE TABLE k (x)", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_TRUE(Mapped("libcrypto"));
    sqlite3_close(keyed);

    EXPECT_STREQ(sqlite3_errstr(SQLITE_NOTADB), "file is encrypted or is not a database");
    EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
}

} // namespace
