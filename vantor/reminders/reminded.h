#pragma once

#include "notestore.h"

#include <QDateTime>
#include <QSet>
#include <QString>

namespace vantor::reminders {

// What reminders were already shown, kept in note.db beside the memos (table `memo_reminded`,
// one row per memo id and occurrence), so that a restart does not show them again. An older
// note.db without the table reads as "nothing shown yet"; the table is made on the first write.
// Rows of memos deleted meanwhile are dropped on each write and never matter to readers, who
// look up only the ids of memos that exist. In a damaged file the rows that can still be read
// count as shown (a table that cannot be read at all as nothing shown), and nothing is recorded
// until the file is repaired.

// The text that names one occurrence: the moment it is due, "yyyy-MM-ddTHH:mm:ss". A memo whose
// date or time is edited is due at another moment and reminds again.
QString OccurrenceKey(const QDateTime& dueAt);

using ShownSet = QSet<QPair<qint64, QString>>;

memo::NoteResult<ShownSet> ReadShown(const QString& path);

// Records that the occurrence of memo `id` due at `dueAt` was shown.
memo::NoteResult<void> MarkShown(const QString& path, qint64 id, const QDateTime& dueAt);

} // namespace vantor::reminders
