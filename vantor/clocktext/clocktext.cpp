#include "clocktext.h"

#include <QLocale>

namespace vantor {

QString DateText(const QDate& date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString TimeText(const QTime& time) {
    return time.toString(QStringLiteral("HH:mm:ss"));
}

QString WeekdayText(const QDate& date) {
    static const QLocale chinese(QLocale::Chinese, QLocale::China);
    return chinese.dayName(date.dayOfWeek(), QLocale::LongFormat);
}

} // namespace vantor
