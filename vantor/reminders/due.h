#pragma once

#include "agendastore.h"

#include <QDateTime>

#include <vector>

namespace vantor::reminders {

// A memo without a time of day reminds at this time on its day.
inline constexpr int kDefaultReminderHour = 9;

// One occurrence of a memo that reminds.
struct Reminder {
    qint64 memoId = 0;
    QDate day;       // the day of this occurrence
    QDateTime dueAt; // local time at which it reminds
    agenda::AgendaItem item;
};

// When the occurrence of `item` on `day` is due: its time of day, or 09:00.
QDateTime DueAt(const agenda::AgendaItem& item, const QDate& day);

// Every occurrence of a memo marked to remind whose moment lies in [from, to], earliest first
// (memos of the same moment in the order given).
std::vector<Reminder> DueBetween(const std::vector<agenda::AgendaItem>& items,
                                 const QDateTime& from, const QDateTime& to);

// The first moment after `after` at which an occurrence falls due, within `horizonDays`;
// nothing when none does.
std::optional<QDateTime> NextDue(const std::vector<agenda::AgendaItem>& items,
                                 const QDateTime& after, int horizonDays);

// The first line and a little more of a memo's content, for a notification: at most `limit`
// characters, an ellipsis when cut.
QString ContentStart(const QString& content, int limit = 120);

// The date a reminder names: "2026-12-12" or "2026-12-12 14:30".
QString ReminderDateText(const Reminder& reminder);

} // namespace vantor::reminders
