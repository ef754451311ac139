#pragma once

// Reading what is left of a damaged memo file. Used by the check, the repair and the reads that
// go around damage; not part of the store's interface.

#include "notesql.h"

#include <QString>

#include <functional>

struct sqlite3;
struct sqlite3_stmt;

namespace vantor::memo {

// A read-only connection that keeps reading where the engine would give up: the schema is read
// even when the file is shorter than its header says. `keyed` false opens a plain SQLite file.
NoteResult<NoteDb> OpenForSalvage(const QString& path, bool keyed = true);

// Hands every row of `table` that can still be read to `row`, in rowid order: column 0 of the
// statement is the rowid, the columns of `columns` (a select list) follow. A damaged page costs
// the rows on it; the rows before and after it are found by seeking past it. Returns how many
// rows were handed out, or the error when the table cannot be read at all.
NoteResult<int> SalvageRows(sqlite3* db, const QString& table, const QString& columns,
                            const std::function<void(sqlite3_stmt*)>& row);

// "name" quoted as an SQL identifier.
QString QuoteIdentifier(const QString& name);

} // namespace vantor::memo
