#include "notedate.h"

#include <QRegularExpression>

namespace vantor::memo {

namespace {

// Year, month and day with one kind of separator used twice, or the Chinese 年/月/日 form;
// then an optional time of day.
const QRegularExpression& datePattern() {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^([0-9]{4})(?:([-/.])([0-9]{1,2})\2([0-9]{1,2})|\s*年\s*([0-9]{1,2}))"
                       R"(\s*月\s*([0-9]{1,2})\s*日?)(?:(?:\s+|T)([0-9]{1,2}):([0-9]{2}))"
                       R"((?::([0-9]{2}))?)?$)"));
    return pattern;
}

} // namespace

std::optional<NoteDate> ParseNoteDate(const QString& text) {
    // Full-width digits and punctuation, as a Chinese input method types them, count as plain.
    const QRegularExpressionMatch m =
        datePattern().match(text.normalized(QString::NormalizationForm_KC).trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const bool chinese = m.capturedLength(2) == 0;
    const int year = m.captured(1).toInt();
    const int month = m.captured(chinese ? 5 : 3).toInt();
    const int dayOfMonth = m.captured(chinese ? 6 : 4).toInt();
    const QDate day(year, month, dayOfMonth);
    if (!day.isValid())
        return std::nullopt;
    NoteDate date{day, std::nullopt};
    if (m.capturedLength(7) > 0) {
        const QTime time(m.captured(7).toInt(), m.captured(8).toInt(),
                         m.capturedLength(9) > 0 ? m.captured(9).toInt() : 0);
        if (!time.isValid())
            return std::nullopt;
        if (time != QTime(0, 0))
            date.time = time;
    }
    return date;
}

QString DayText(const QDate& day) {
    return QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
}

QString StoredNoteDate(const NoteDate& date) {
    QString text = DayText(date.day);
    if (date.time)
        text += QString::asprintf(" %02d:%02d:%02d", date.time->hour(), date.time->minute(),
                                  date.time->second());
    return text;
}

} // namespace vantor::memo
