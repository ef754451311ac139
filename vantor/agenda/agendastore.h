#pragma once

#include "agendaitem.h"

#include "notestore.h"

#include <QDate>
#include <QString>

#include <vector>

namespace vantor::agenda {

// The agenda in note.db: the memo table `beiwang` as the memo book keeps it, and beside it the
// table `memo_repeat(id, rule, sdate)` with the repeat rule of each repeating memo (a memo
// without a row does not repeat) and a copy of the memo's stored date, so that the calendar
// finds the repeating memos without reading (and decrypting) the whole memo table. A file
// without the table (made before repeats existed) reads as a book of memos that do not repeat,
// and gains the table on its first write here; nothing in it is lost.
//
// A deleted memo's rule row is left behind by the memo book's delete; readers ignore rows whose
// memo is gone (or no longer has the copied date), and every write here drops them, and the
// remembered reminders of memos that are gone.
//
// As with the memo book's own operations, the reads of a damaged file show what can still be
// read (the memos and rules on pages that are sound), and every write is refused with a Damaged
// error and writes nothing.

// Every memo has a UID beside it (noteuid.h): the reads of whole memos below give it (stored, or
// for a memo that has none yet the one its first write will store), the span reads do not.

// Every memo whose date can be read, with its repeat rule and UID, in id order.
memo::NoteResult<std::vector<AgendaItem>> ReadAgenda(const QString& path);

// The memo with that id; NoSuchRow when there is none (or its date cannot be read).
memo::NoteResult<AgendaItem> ReadAgendaItem(const QString& path, qint64 id);

// Adds a memo (its five columns of beiwang as the editor writes them), its repeat rule and its
// UID (item.uid, or a new one when empty), in one transaction; returns its id. An invalid date is
// a Date error and writes nothing; a UID that another memo has is a Storage error.
memo::NoteResult<qint64> AppendAgendaItem(const QString& path, const AgendaItem& item);
// Adds many memos in one transaction (a calendar file's worth): all of them or, on any failure,
// none; returns their ids in the order given.
memo::NoteResult<std::vector<qint64>> AppendAgendaItems(const QString& path,
                                                        const std::vector<AgendaItem>& items);
// Writes many memos in one transaction, all or none: an item with an id rewrites that memo in
// place as UpdateAgendaItem does (one deleted meanwhile is added anew), one with id 0 is added as
// AppendAgendaItem adds it. Returns the ids in the order given.
memo::NoteResult<std::vector<qint64>> WriteAgendaItems(const QString& path,
                                                       const std::vector<AgendaItem>& items);

// Rewrites the memo with item.id in place (same id) with its rule; it keeps its UID (item.uid is
// not looked at). NoSuchRow, and nothing written, when it was deleted meanwhile.
memo::NoteResult<void> UpdateAgendaItem(const QString& path, const AgendaItem& item);

// The memos that are due on `day`: every memo dated that day, whatever its time of day, and every
// repeating memo that occurs on it. Reads only that day's memos and the repeating ones.
memo::NoteResult<std::vector<AgendaItem>> ReadAgendaOn(const QString& path, const QDate& day);
memo::NoteResult<int> CountAgendaOn(const QString& path, const QDate& day);

// The memos that occur in [from, to] (dated in it, or repeating), one entry for each day on
// which one occurs, in the order of the day (memos without a time first, then by time).
struct AgendaOccurrence {
    QDate day;
    AgendaItem item;
};
// How much of each memo a span read fills in: everything; or beside its date, time and rule only
// the title (content empty, remind false), which is all the calendar's marks need and spares
// reading long contents; or only its date, time and rule.
enum class AgendaDetail { Full, Titles, Dates };
memo::NoteResult<std::vector<AgendaOccurrence>>
ReadAgendaBetween(const QString& path, const QDate& from, const QDate& to,
                  AgendaDetail detail = AgendaDetail::Full);

// The stored words of each rule in memo_repeat, and back (an unknown word repeats nothing).
QString RepeatRuleText(Repeat repeat);
Repeat RepeatFromRuleText(const QString& text);

} // namespace vantor::agenda
