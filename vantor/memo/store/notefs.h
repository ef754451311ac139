#pragma once

// The file system steps that put memo files in place: private creation, links, renames and
// syncs. The repair, the restore, the daily copy and the creating tool go through here, so that
// every file of the memo book is private and every step that could be interrupted is counted
// by one seam that tests use to stop the process at a chosen step.

#include <QString>

#include <functional>

namespace vantor::memo::notefs {

// Called before every step below and before every write and sync the engine does into a file
// of the memo book while a test has installed it; `step` names it ("link", "rename", "sync",
// "remove", "write", ...). Null by default.
using StepHook = std::function<void(const char* step)>;
void SetStepHookForTesting(StepHook hook);
void Step(const char* step);

// Makes a new empty file readable and writable by its owner only, whatever the umask. False
// when the file exists or cannot be made.
bool CreatePrivate(const QString& path);

// Restricts an existing file to its owner (read and write).
bool MakePrivate(const QString& path);

// Writes a file's data and a folder's entries to the disk.
bool SyncFile(const QString& path);
bool SyncFolder(const QString& folder);

// Gives the file `from` a second name `to`, which must not exist: a hard link, or where the
// file system has none, a private, synced copy.
bool LinkOrCopy(const QString& from, const QString& to);

// Copies `from` into the new private file `to` and syncs it.
bool CopyPrivate(const QString& from, const QString& to);

// Renames `from` to `to` in one step, replacing `to` when it exists.
bool Replace(const QString& from, const QString& to);

// Renames `from` to `to` in one step unless `to` exists (then false, and `from` stays).
bool RenameNoReplace(const QString& from, const QString& to);

// Removes a file; true when it is gone (also when it was not there).
bool Remove(const QString& path);

// Whether both names lead to the same file (hard links of one another).
bool SameFile(const QString& a, const QString& b);

// Whether a process with this id runs now (as far as this user can tell).
bool ProcessRuns(qint64 pid);

} // namespace vantor::memo::notefs
