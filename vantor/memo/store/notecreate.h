#pragma once

#include <QString>

namespace vantor::memo {

// Makes an empty, keyed memo file at `path` with the memo table and its date index, exactly as
// the file delivered with the program, readable and writable by its owner only. The file must not
// exist yet. On failure the half-made
// file is left for the caller to remove and `error` (when given) says what went wrong.
bool CreateNoteDb(const QString& path, QString* error = nullptr);

} // namespace vantor::memo
