#pragma once

#include <QDate>
#include <QString>
#include <QTime>

namespace vantor {

// How dates, times and weekdays are shown: "yyyy-mm-dd", the 24-hour clock with seconds, and
// the full Chinese weekday name ("星期六"), whatever the machine's own locale.
QString DateText(const QDate& date);
QString TimeText(const QTime& time);
QString WeekdayText(const QDate& date);

} // namespace vantor
