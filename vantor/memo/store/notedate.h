#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

namespace vantor::memo {

// A memo's date: a day, and a time of day when the memo was written with one. A time of
// exactly midnight is the plain day, so that "2026-12-12 00:00" counts as a memo of that day.
struct NoteDate {
    QDate day;
    std::optional<QTime> time;

    friend bool operator==(const NoteDate&, const NoteDate&) = default;
};

// Reads a date the way a user writes it: "2026-12-12", "2026-12-2", "2026/12/12",
// "2026.12.12" or "2026年12月12日", optionally followed by a time "8:30" or "08:30:15".
// Surrounding blanks are ignored and full-width digits count as digits. Anything that is not a real
// date ("2026-02-30", "abc", "") gives nothing.
std::optional<NoteDate> ParseNoteDate(const QString& text);

// The stored form, "yyyy-mm-dd" or "yyyy-mm-dd hh:mm:ss": fixed width, so that comparing the
// texts compares the dates.
QString StoredNoteDate(const NoteDate& date);

// "yyyy-mm-dd" of a day, as the store keeps it and the views show it.
QString DayText(const QDate& day);

} // namespace vantor::memo
