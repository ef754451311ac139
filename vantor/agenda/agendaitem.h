#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <QtGlobal>

#include <optional>

namespace vantor::agenda {

// How a memo comes back: not at all, every year on its month and day, or every year on its
// lunar month and day.
enum class Repeat {
    None,        // 不重复
    YearlySolar, // 每年（公历）
    YearlyLunar, // 每年（农历）
};

// One memo of the book with what the agenda adds to it.
struct AgendaItem {
    qint64 id = 0;
    QDate date;                // the memo's own date (sdate)
    std::optional<QTime> time; // its time of day, when sdate has one
    QString title;             // stitle
    QString content;           // scontent
    bool remind = false;       // stip == "是"
    Repeat repeat = Repeat::None;
    // Its identity for other calendars (memo_uid, see noteuid.h): a UUID for life. Empty in what
    // the span reads give, and in a memo not yet written (which gets a new one unless one is
    // given, as an imported event's is).
    QString uid;
};

} // namespace vantor::agenda
