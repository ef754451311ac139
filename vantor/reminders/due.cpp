#include "due.h"

#include "occurrences.h"

#include <algorithm>

namespace vantor::reminders {

QDateTime DueAt(const agenda::AgendaItem& item, const QDate& day) {
    return QDateTime(day, item.time.value_or(QTime(kDefaultReminderHour, 0)));
}

std::vector<Reminder> DueBetween(const std::vector<agenda::AgendaItem>& items,
                                 const QDateTime& from, const QDateTime& to) {
    std::vector<Reminder> due;
    if (!from.isValid() || !to.isValid() || to < from)
        return due;
    for (const agenda::AgendaItem& item : items) {
        if (!item.remind || !item.date.isValid())
            continue;
        for (const QDate& day : agenda::Occurrences(item, from.date(), to.date())) {
            const QDateTime at = DueAt(item, day);
            if (at >= from && at <= to)
                due.push_back({item.id, day, at, item});
        }
    }
    std::stable_sort(due.begin(), due.end(),
                     [](const Reminder& a, const Reminder& b) { return a.dueAt < b.dueAt; });
    return due;
}

std::optional<QDateTime> NextDue(const std::vector<agenda::AgendaItem>& items,
                                 const QDateTime& after, int horizonDays) {
    std::optional<QDateTime> next;
    for (const Reminder& r : DueBetween(items, after.addMSecs(1), after.addDays(horizonDays))) {
        if (!next || r.dueAt < *next)
            next = r.dueAt;
    }
    return next;
}

QString ContentStart(const QString& content, int limit) {
    const QString text = content.trimmed();
    if (text.size() <= limit)
        return text;
    return text.left(limit).trimmed() + QStringLiteral("…");
}

QString ReminderDateText(const Reminder& reminder) {
    QString text = reminder.day.toString(QStringLiteral("yyyy-MM-dd"));
    if (reminder.item.time)
        text += reminder.item.time->toString(QStringLiteral(" HH:mm"));
    return text;
}

} // namespace vantor::reminders
