#pragma once

// What the memo benchmarks share: a fresh memo book made by the delivered tool, and the book
// opened with its key for filling in one transaction, through the store's SQL layer. Each says
// on standard error why it failed.

#include "notesql.h"

#include <QString>

#include <initializer_list>
#include <optional>
#include <variant>

namespace benchnotedb {

// Makes the memo book `path` with the delivered tool.
bool MakeNoteDb(const QString& path);

// The memo book opened with its key and a transaction begun. Members are destroyed in reverse
// order: a transaction not committed is rolled back before the file closes.
struct Filling {
    vantor::memo::NoteDb db;
    vantor::memo::Transaction transaction;
};

// The memo book at `path` opened for filling, or nothing.
std::optional<Filling> OpenForFilling(const QString& path);

// Commits when `ok`; whether all went well.
bool Commit(Filling& filling, bool ok);

// Prepares `sql` on the filling's connection, or nothing.
std::optional<vantor::memo::Statement> Prepare(const Filling& filling, const char* sql);

// Binds `values` to the parameters 1, 2, ... of `statement`, runs it and makes it ready to run
// again; whether it ran.
bool Write(vantor::memo::Statement& statement,
           std::initializer_list<std::variant<QString, qint64>> values);

// Runs `sql`.
bool Exec(const Filling& filling, const char* sql);

} // namespace benchnotedb
