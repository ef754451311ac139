#pragma once

#include "notestore.h"

#include <QDate>
#include <QString>

#include <optional>

namespace vantor::memo {

// How many daily copies of the memo file are kept.
inline constexpr int kKeptNoteBackups = 7;

// A daily copy that reads in full.
struct NoteBackup {
    QString path;
    QDate day;
    int memos = 0;
};

// "<path>.bak-<yyyyMMdd>" of `day`.
QString NoteBackupPath(const QString& path, const QDate& day);

// Copies the memo file to NoteBackupPath(path, day) unless that copy exists, through the
// engine's online backup, so that the copy is never torn by a write of another program; the copy
// is keyed like the file and private. It is made and synced under "<copy>.new-<pid>" and then
// named in one rename. Then removes all but the newest kKeptNoteBackups copies. True when a
// copy was made, false when the day's copy was already there.
NoteResult<bool> BackUpNoteDb(const QString& path, const QDate& day);

// The newest daily copy of the memo file at `path` that passes the check and whose memos can all
// be counted; older copies are looked at when a newer one is damaged.
std::optional<NoteBackup> NewestReadableBackup(const QString& path);

// The number of memos in a file that passes the check; nothing for a damaged or unreadable one.
std::optional<int> CountMemosInSoundFile(const QString& path);

// What every write to the memo file does first: the day's copy, made once per process and day
// (a damaged file is not copied, so that it cannot push good copies out). A failure is logged
// once and the write goes on; the copy is not tried again until the next day.
void BackUpBeforeWriting(const QString& path);

} // namespace vantor::memo
