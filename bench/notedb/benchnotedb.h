#pragma once

// What the memo benchmarks share: a fresh memo book made by the delivered tool, and the book
// opened with its key for filling in one transaction. Each says on standard error why it failed.

#include <QString>

#include <sqlite3.h>

namespace benchnotedb {

// Makes the memo book `path` with the delivered tool.
bool MakeNoteDb(const QString& path);

// The memo book at `path` opened with its key and a transaction begun, or nothing.
sqlite3* OpenForFilling(const QString& path);

// Commits when `ok` and closes; whether all went well.
bool CommitAndClose(sqlite3* db, bool ok);

// Runs `sql`.
bool Exec(sqlite3* db, const char* sql);

// `text` as UTF-8 into parameter `index`.
void BindText(sqlite3_stmt* statement, int index, const QString& text);

} // namespace benchnotedb
