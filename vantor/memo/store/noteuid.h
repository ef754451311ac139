#pragma once

// Every memo's identity for other calendars: a UUID kept in the table
// `memo_uid(id INTEGER PRIMARY KEY, uid TEXT NOT NULL UNIQUE)` beside the memo table (whose
// columns older copies of the program read, and which therefore gains none). A memo made by this
// program gets a random UUID with it and keeps it for life; a memo without a row (an older file,
// or one written by an older copy) gets one on the first write that touches it, or when the book
// is exported. Such a late UID is not random but derived from what the book holds of the memo,
// its id, date, title and content (DerivedNoteUid), so that a book that cannot be written
// (damaged, read-only) exports, every time, the UID that a later write stores, and a repaired
// copy of it too. Not the file's salt: every user's book starts as a copy of the same empty file.
// A deleted memo's row goes with it here; rows left behind by an older copy's delete are ignored
// by the readers, which start from the memo table.

#include "notedate.h"
#include "notesql.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace vantor::memo {

// A new random UUID, in its plain lower-case form without braces.
QString NewNoteUid();

// The UID of a memo that has none stored: a name-based UUID of its id, date, title and content
// as stored, the same for the same memo every time. Two books share it only for a memo with the
// same id and the same texts and date, which is a copy of the same memo.
QString DerivedNoteUid(qint64 id, const NoteDate& date, const QString& title,
                       const QString& content);

// Inside a write transaction: makes the table when it is missing.
NoteResult<void> EnsureNoteUidTable(const NoteDb& db);

// Inside a write transaction, after EnsureNoteUidTable: gives memo `id` the UID `uid`, replacing
// the one it had. A row left behind by a deleted memo that holds `uid` gives it up; a memo that
// is there and holds it keeps it, and the write fails.
NoteResult<void> SetNoteUid(const NoteDb& db, qint64 id, const QString& uid);

// Inside a write transaction, after EnsureNoteUidTable and before the memo is changed: gives memo
// `id` the UID derived from what it holds now when it has none yet.
NoteResult<void> KeepNoteUid(const NoteDb& db, qint64 id);

// Inside a write transaction: drops the UID of memo `id` (when the table exists).
NoteResult<void> DropNoteUid(const NoteDb& db, qint64 id);

// Gives every memo of the book at `path` without a UID its derived one, in one transaction;
// returns how many were given. Nothing is written when every memo has one. Refused like every
// write on a damaged file; the caller may go on with the derived UIDs, which are the same.
NoteResult<int> AssignNoteUids(const QString& path);

} // namespace vantor::memo
