#pragma once

#include "notesql.h"

#include <QString>

#include <optional>

namespace vantor::memo {

// Checks the memo file: the engine's quick check of every page, and the memo table being there.
// Nothing for a sound file, the damage for a damaged one (or one that is no memo file at all:
// empty, another password, plain SQLite), an error when the file cannot be checked now
// (missing, locked by another program). What the store remembers of the check, and who hears of
// damage, is in notesql.h.
NoteResult<std::optional<NoteDamage>> CheckNoteDb(const QString& path);

} // namespace vantor::memo
