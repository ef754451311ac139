#pragma once

#include "notestore.h"

#include <QDate>
#include <QString>

namespace vantor::memo {

// How many daily copies of the memo file are kept.
inline constexpr int kKeptNoteBackups = 7;

// "<path>.bak-<yyyyMMdd>" of `day`.
QString NoteBackupPath(const QString& path, const QDate& day);

// Copies the memo file to NoteBackupPath(path, day) unless that copy exists, through the
// engine's online backup, so that the copy is never torn by a write of another program; the copy
// is keyed like the file. Then removes all but the newest kKeptNoteBackups copies. True when a
// copy was made, false when the day's copy was already there.
NoteResult<bool> BackUpNoteDb(const QString& path, const QDate& day);

// What every write to the memo file does first: the day's copy, made once per process and day
// (a damaged file is not copied, so that it cannot push good copies out). A failure is logged
// and the write goes on.
void BackUpBeforeWriting(const QString& path);

} // namespace vantor::memo
