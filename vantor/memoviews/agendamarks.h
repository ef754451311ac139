#pragma once

#include "daymarks.h"

#include <QObject>
#include <QString>

namespace vantor::memo {

// The memo book's days for the calendar grids: every day that holds a memo, dated there or
// occurring there by its yearly rule. Each page the grid shows is read from note.db afresh; a
// file that cannot be read marks nothing (the memo views report its failure).
class AgendaMarks : public QObject, public DayMarkProvider {
    Q_OBJECT
public:
    // `path` empty: the memo book of the program (NoteDbPath(), looked up at each call).
    explicit AgendaMarks(QString path = {}, QObject* parent = nullptr);

    // Titles in the order of the day: memos without a time first, then by time ("14:30 开会").
    QHash<QDate, QStringList> marks(const QDate& first, const QDate& last) const override;

signals:
    // A memo was added, changed or deleted: whoever shows these marks asks again.
    void changed();

private:
    QString path_;
};

// The one provider that the calendar grids of the program share.
AgendaMarks& SharedAgendaMarks();

// Tells everything that shows the agenda (the marks on the calendars) that memos changed.
void AgendaChanged();

} // namespace vantor::memo
