#pragma once

#include "agendaitem.h"

#include <QDate>
#include <QHash>

#include <vector>

namespace vantor::agenda {

// The rules by which a memo recurs. A memo always occurs on its own date; a repeating one also
// on every later date that its rule gives, never before its own date:
// - every year (solar): the same month and day; a memo of 29 February falls on 28 February in
//   common years;
// - every year (lunar): the same lunar month and day; day 30 falls on the 29th in a month of 29
//   days, and a memo made in a leap month recurs in the ordinary month of that number. Where the
//   lunar calendar is not computed (outside its years), a lunar memo has only its own date.

// The dates in [from, to] on which the item occurs, ascending (its own date for Repeat::None).
std::vector<QDate> Occurrences(const AgendaItem& item, const QDate& from, const QDate& to);
bool OccursOn(const AgendaItem& item, const QDate& day);

// The same answers for many memos over one short span (a month on the screen): the span's lunar
// dates are computed once, so that each memo costs a look-up.
class OccurrenceIndex {
public:
    OccurrenceIndex(const QDate& from, const QDate& to);

    // The dates in the span on which the item occurs, ascending.
    std::vector<QDate> Dates(const AgendaItem& item) const;

private:
    static int key(int month, int day) { return month * 32 + day; }

    QDate from_;
    QDate to_;
    QHash<int, std::vector<QDate>> solar_; // (month, day) -> days of the span
    QHash<int, std::vector<QDate>> lunar_; // (ordinary lunar month, day) -> days of the span
};

} // namespace vantor::agenda
