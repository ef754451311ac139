/*
 * Turns the memo book's agenda for a span of days into title lists per day for the calendar grids.
 * It also keeps the one shared provider, whose changed signal AgendaChanged emits after each
 * change to the memos.
 */
#include "agendamarks.h"

#include "agendastore.h"
#include "memotab.h"

#include <utility>

namespace vantor::memo {

AgendaMarks::AgendaMarks(QString path, QObject* parent) : QObject(parent), path_(std::move(path)) {}

QHash<QDate, QStringList> AgendaMarks::marks(const QDate& first, const QDate& last) const {
    QHash<QDate, QStringList> days;
    // An empty path is resolved through NoteDbPath() on every call, so the shared provider follows
    // the program's memo book. Only titles are asked for.
    const auto found = agenda::ReadAgendaBetween(path_.isEmpty() ? NoteDbPath() : path_, first,
                                                 last, agenda::AgendaDetail::Titles);
    // When the read fails, the empty hash is returned and no day is marked.
    if (!found)
        return days;
    for (const agenda::AgendaOccurrence& o : *found) {
        QString title = o.item.title.trimmed();
        if (title.isEmpty())
            title = QStringLiteral("（无主题）");
        // A timed memo gets "HH:mm " in front, such as "19:00 拜年". Titles on one day keep the
        // order in which the store returned them.
        if (o.item.time)
            title = o.item.time->toString(QStringLiteral("HH:mm")) + QLatin1Char(' ') + title;
        days[o.day] << title;
    }
    return days;
}

AgendaMarks& SharedAgendaMarks() {
    static AgendaMarks marks;
    return marks;
}

void AgendaChanged() {
    emit SharedAgendaMarks().changed();
}

} // namespace vantor::memo
