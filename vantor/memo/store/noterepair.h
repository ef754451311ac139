#pragma once

#include "notestore.h"

#include <QDateTime>
#include <QMap>
#include <QString>

namespace vantor::memo {

// What a repair carried over.
struct NoteRepair {
    int memos = 0;           // memos in the new file
    QMap<QString, int> rows; // rows in the new file, per table (the memos included)
    QString damagedPath;     // where the damaged file is kept
};

// Replaces a damaged memo file with a new one made like the delivered file, into which every
// row that can still be read is copied, from every table of the damaged file (ids kept). The
// damaged file is not changed: it is kept beside the new one as
// "<path>.damaged-<yyyyMMdd-HHmmss>" of `now`. A file that does not open with our key is read as
// a plain SQLite file. On failure the damaged file stays where it was.
NoteResult<NoteRepair> RepairNoteDb(const QString& path,
                                    const QDateTime& now = QDateTime::currentDateTime());

} // namespace vantor::memo
