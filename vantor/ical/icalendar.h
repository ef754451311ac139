#pragma once

#include "agendastore.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace vantor::ical {

// Memos travel to other calendar programs as iCalendar files (RFC 5545). Each memo becomes one
// VEVENT with the memo's UID (the same in every export): an all-day event for a plain date, a timed
// one (floating local time) when the memo has a time of day; SUMMARY and DESCRIPTION carry title
// and content; a memo that reminds carries a VALARM. A yearly solar memo gets RRULE:FREQ=YEARLY. A
// yearly lunar memo gets an RRULE in the Chinese calendar (RSCALE=CHINESE, RFC 7529), and, because
// few programs read that, its dated occurrences of the coming twenty years follow as separate
// events that point back at it (RELATED-TO); reading our own file again skips those copies.

// How many years of dated copies a lunar yearly memo takes along.
inline constexpr int kLunarCopyYears = 20;

// The whole calendar file for `items`. Lunar copies cover the years from `today` on.
QByteArray ExportCalendar(const std::vector<agenda::AgendaItem>& items, const QDate& today);

// What a calendar file held, read into memos (ids are 0; each with the event's UID).
struct ParsedCalendar {
    std::vector<agenda::AgendaItem> items;
    int events = 0;              // VEVENTs in the file
    int lunarCopies = 0;         // dated copies of a lunar yearly event of the same file, left out
    int modifiedOccurrences = 0; // single changed occurrences of a series (RECURRENCE-ID), left out
    int otherRepeats = 0; // events whose repeat rule is not yearly: imported on their date only
};

struct ParseOutcome {
    std::optional<ParsedCalendar> calendar;
    QString error; // set when the file was refused as a whole: what was wrong, in Chinese
};

// Reads a calendar file. A file that is no calendar, or any event in it without a readable
// start, refuses the whole file: nothing of it is taken.
ParseOutcome ParseCalendar(const QByteArray& text);

// What an import did.
struct ImportReport {
    ParsedCalendar read;
    int imported = 0;   // added as new memos
    int updated = 0;    // events whose UID a memo of the book has: that memo was rewritten
    int duplicates = 0; // the same as a memo already in the book (or earlier in the file)
    std::optional<memo::NoteError> failure; // the store failed: nothing was imported
};

// Adds the memos of a parsed file to the memo book at `notePath` in one transaction: all of them
// or, when the store fails, none. An event is matched by its UID first: the memo with that UID is
// rewritten in place (its title, content, date, time, repeat and reminder), or left alone when
// nothing differs. An event without a UID (or with the book-local UID of our first exports) is
// the same as a memo with the same date, time, title and content, and skipped; the texts are
// compared as a calendar file carries them (AsCarried in the source: blanks at the ends and
// carriage returns are not carried). Imported events keep their UIDs.
ImportReport ImportIntoNoteDb(const QString& notePath, const ParsedCalendar& calendar);

// The one message that tells the user what an imported file held and what was skipped.
QString DescribeImport(const ImportReport& report);

// Files larger than this are not read: no calendar a person keeps comes near it.
inline constexpr qint64 kMaxCalendarFileBytes = 32 * 1024 * 1024;

// The menu commands' work without the dialogs: read or write a file, and the message to show.
struct FileOutcome {
    bool ok = false;
    QString message; // for the "提示" box
};
FileOutcome ExportCalendarFile(const QString& notePath, const QString& icsPath,
                               const QDate& today = QDate::currentDate());
FileOutcome ImportCalendarFile(const QString& notePath, const QString& icsPath);

} // namespace vantor::ical
