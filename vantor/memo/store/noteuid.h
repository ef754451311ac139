#pragma once

// Every memo's identity for other calendars: a UUID kept in the table
// `memo_uid(id INTEGER PRIMARY KEY, uid TEXT NOT NULL UNIQUE)` beside the memo table (whose
// columns older copies of the program read, and which therefore gains none). A memo made by this
// program gets a random UUID with it and keeps it for life; a memo without a row (an older file,
// or one written by an older copy) gets one on the first write that touches it, or when the book
// is exported. Such a late UID is not random but derived from the book file and the memo's id
// (DerivedNoteUid), so that a book that cannot be written (damaged, read-only) exports the same
// UID that a later write stores. A deleted memo's row goes with it here; rows left behind by an
// older copy's delete are ignored by the readers, which start from the memo table.

#include "notesql.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QtGlobal>

namespace vantor::memo {

// A new random UUID, in its plain lower-case form without braces.
QString NewNoteUid();

// The UID of memo `id` of the book whose file starts with `bookSalt` (NoteBookSalt): a name-based
// UUID, the same for the same file and id, different for another book.
QString DerivedNoteUid(const QByteArray& bookSalt, qint64 id);

// The random salt the engine wrote at the start of the book file when it made it: it stays with
// the file for its life (and with its copies), and no two books share it. Empty when the file
// cannot be read.
QByteArray NoteBookSalt(const QString& path);

// Whether the file has the UID table.
NoteResult<bool> HasNoteUidTable(const NoteDb& db);

// Inside a write transaction: makes the table when it is missing.
NoteResult<void> EnsureNoteUidTable(const NoteDb& db);

// Inside a write transaction, after EnsureNoteUidTable: gives memo `id` the UID `uid`, replacing
// the one it had. A row left behind by a deleted memo that holds `uid` gives it up; a memo that
// is there and holds it keeps it, and the write fails.
NoteResult<void> SetNoteUid(const NoteDb& db, qint64 id, const QString& uid);

// Inside a write transaction, after EnsureNoteUidTable: gives memo `id` its derived UID when it
// has none yet.
NoteResult<void> KeepNoteUid(const NoteDb& db, qint64 id, const QByteArray& bookSalt);

// Inside a write transaction: drops the UID of memo `id` (when the table exists).
NoteResult<void> DropNoteUid(const NoteDb& db, qint64 id);

// The stored UIDs by memo id (none when the table is missing).
NoteResult<QHash<qint64, QString>> ReadNoteUids(const NoteDb& db);

// Gives every memo of the book at `path` without a UID its derived one, in one transaction;
// returns how many were given. Nothing is written when every memo has one. Refused like every
// write on a damaged file; the caller may go on with the derived UIDs, which are the same.
NoteResult<int> AssignNoteUids(const QString& path);

} // namespace vantor::memo
