#pragma once

#include "notestore.h"

#include <QString>

#include <functional>
#include <optional>

namespace vantor::memo {

// What a check found wrong with a memo file.
struct NoteDamage {
    QString path;
    QString detail; // the engine's first words about it, for whoever debugs it
};

// Checks the memo file: the engine's quick check of every page, and the memo table being there.
// Nothing for a sound file, the damage for a damaged one (or one that is no memo file at all:
// empty, another password, plain SQLite), an error when the file cannot be checked now
// (missing, locked by another program).
NoteResult<std::optional<NoteDamage>> CheckNoteDb(const QString& path);

// The store checks each file once per process, before the first operation on it, and again when
// an operation fails with damage. The listener hears of a damaged file once per process; it
// runs inside the store operation that found the damage, so it should only note it and act
// later. Reads of a damaged file then go around the damage; writes still go to the file, and the
// daily backup leaves it alone so that good backups are not pushed out by damaged copies.
using NoteDamageListener = std::function<void(const NoteDamage&)>;
void SetNoteDamageListener(NoteDamageListener listener);

// Whether the store has found the file damaged in this process.
bool IsNoteDbDamaged(const QString& path);

// Forgets what the store knows of the file, so that the next operation checks it again (after a
// repair has put a new file there).
void ForgetNoteDbCheck(const QString& path);

// For the store's operations: the check before the first operation, and the check after an
// operation failed with the result code `rc`.
void CheckNoteDbOnce(const QString& path);
void CheckNoteDbAfterFailure(const QString& path, int rc);

} // namespace vantor::memo
