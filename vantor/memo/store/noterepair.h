#pragma once

#include "notebackup.h"
#include "notestore.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <optional>

namespace vantor::memo {

// What a repair or a restore carried over.
struct NoteRepair {
    int memos = 0;           // memos in the new file
    QMap<QString, int> rows; // rows in the new file, per table (the memos included)
    QString damagedPath;     // where the damaged file is kept
};

// Replaces a damaged memo file with a new one made like the delivered file, into which every
// row that can still be read is copied, from every table of the damaged file (ids kept). The
// damaged file is not changed: it is kept beside the new one as
// "<path>.damaged-<yyyyMMdd-HHmmss>" of `now`. A file that does not open with our key is read as
// a plain SQLite file.
//
// There is a complete file at `path` at every moment: the new file is made and synced under
// "<path>.repair-<pid>", the damaged file gets its second name by a link (or a copy), and one
// rename puts the new file over the old name. On failure the damaged file stays where it was.
NoteResult<NoteRepair> RepairNoteDb(const QString& path,
                                    const QDateTime& now = QDateTime::currentDateTime());

// How many memos RepairNoteDb would save now: the memo rows that can be read. Writes nothing.
int CountRepairableMemos(const QString& path);

// What the repair question offers for a damaged memo file.
struct NoteRescue {
    int repairable = 0;               // memos a repair would save
    std::optional<NoteBackup> backup; // the newest daily copy that reads in full
    // Whether restoring the backup keeps more memos than repairing the file.
    bool restoreSavesMore() const { return backup && backup->memos > repairable; }
};
NoteRescue PlanNoteRescue(const QString& path);

// Puts a copy of the daily copy `backup` in place of the damaged memo file at `path`, keeping
// the damaged file exactly as RepairNoteDb does. The backup itself stays as it is. A backup that
// does not read in full is refused and nothing changes.
NoteResult<NoteRepair> RestoreNoteBackup(const QString& path, const QString& backup,
                                         const QDateTime& now = QDateTime::currentDateTime());

// Finishes what runs of the program that were killed left beside the memo file at `path`:
// a repair or restore stopped before its rename is undone (the damaged file's second name goes,
// its journal comes back), and the temporary files of repairs, daily copies and the creating
// tool ("<path>.repair-<pid>", "<path>.bak-<date>.new-<pid>", "<path>.new-<pid>" and their
// journals) are removed when their process no longer runs.
void CleanUpNoteFolder(const QString& path);

} // namespace vantor::memo
