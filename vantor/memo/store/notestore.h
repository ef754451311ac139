#pragma once

#include "notedate.h"
#include "notesql.h"

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace vantor::memo {

// The memo book lives in one encrypted SQLite file, "note.db" in the data folder, with the table
// `beiwang`. No connection stays open: every operation opens the file (through notesql.h), runs
// one statement and closes it again, so that two running copies of the program can share the
// file. The file is provided by the data-folder rules and never created here.
//
// On a file found damaged the reads show what can still be read, and every write is refused
// with a Damaged error (nothing written) until a repair has replaced the file.

// One sentence in plain Chinese that tells the user what failed; a message about the file names
// the folder that holds it.
QString DescribeNoteError(const NoteError& error);

// One memo as read. Every field may be absent (a NULL in the file); a stored date that cannot
// be read is absent too.
struct NoteRecord {
    std::optional<qint64> id;
    std::optional<NoteDate> sdate;
    std::optional<QString> stitle;
    std::optional<QString> scontent;
    std::optional<QString> stip; // "是" or "否": marked as a reminder in the editor
};

// The newest memos by date, newest first: 20, or more when several memos share the date of the
// twentieth. Memos of the same date come newest entry first.
NoteResult<std::vector<NoteRecord>> ReadLatestNotes(const QString& path);

// How many memos are dated `today` with no time of day.
NoteResult<int> CountTodayNotes(const QString& path, const QDate& today = QDate::currentDate());

// Adds a memo. The date text is read by ParseNoteDate; when it is no date, nothing is written and
// the error is a Date error. Title, content and flag are stored exactly as given.
NoteResult<void> AppendNote(const QString& path, const QString& dateText, const QString& title,
                            const QString& content, const QString& reminderFlag);

// Deletes the memo whose id is written in `idText` (as the memo list holds it). An id that is
// empty, not a number or of no memo is a NoSuchRow error and deletes nothing.
NoteResult<void> RemoveNote(const QString& path, const QString& idText);

} // namespace vantor::memo
