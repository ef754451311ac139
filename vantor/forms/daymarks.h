#pragma once

#include <QDate>
#include <QHash>
#include <QStringList>

namespace vantor {

// What a month grid asks about the days it draws beyond the calendar itself: the titles of the
// user's own entries on each day. The grid knows nothing of where they come from.
class DayMarkProvider {
public:
    virtual ~DayMarkProvider() = default;

    // For every day in [first, last] that holds at least one entry, its titles in display order.
    virtual QHash<QDate, QStringList> marks(const QDate& first, const QDate& last) const = 0;
};

} // namespace vantor
