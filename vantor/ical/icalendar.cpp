#include "icalendar.h"

#include "lunarcalendar.h"
#include "notesql.h"
#include "noteuid.h"
#include "occurrences.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <libical/ical.h>

#include <memory>
#include <set>
#include <tuple>

namespace vantor::ical {

namespace {

using agenda::AgendaItem;
using agenda::Repeat;

struct ComponentDeleter {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentDeleter>;

// libical is loaded with its first call (vantor/lazylink). Where it cannot be, its stand-ins
// answer every call with nothing, and the handling of unknown tokens, never 0 otherwise, is 0.
bool IcalMissing() {
    return ical_get_unknown_token_handling_setting() == 0;
}

QString IcalMissingMessage() {
    return QStringLiteral("找不到日历交换所需的 libical 组件，日历文件的导入和导出不可用。"
                          "请安装该组件后重新启动 Vantor。");
}

// The memo's UID; a memo that does not come from a book (and so has none) gets a new one.
QString Uid(const AgendaItem& item) {
    return item.uid.isEmpty() ? memo::NewNoteUid() : item.uid;
}

icaltimetype DateValue(const QDate& day) {
    icaltimetype t = icaltime_null_date();
    t.year = day.year();
    t.month = day.month();
    t.day = day.day();
    return t;
}

icaltimetype FloatingValue(const QDate& day, const QTime& time) {
    icaltimetype t = icaltime_null_time();
    t.year = day.year();
    t.month = day.month();
    t.day = day.day();
    t.hour = time.hour();
    t.minute = time.minute();
    t.second = time.second();
    return t;
}

void AddText(icalcomponent* event, icalproperty* property) {
    icalcomponent_add_property(event, property);
}

// One VEVENT on `day` with the memo's texts, time of day and alarm.
icalcomponent* NewEvent(const AgendaItem& item, const QDate& day, const QString& uid,
                        const icaltimetype& stamp) {
    icalcomponent* event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    AddText(event, icalproperty_new_uid(uid.toUtf8().constData()));
    icalcomponent_add_property(event, icalproperty_new_dtstamp(stamp));
    if (item.time) {
        icalcomponent_add_property(event, icalproperty_new_dtstart(FloatingValue(day, *item.time)));
    } else {
        icalcomponent_add_property(event, icalproperty_new_dtstart(DateValue(day)));
        icalcomponent_add_property(event, icalproperty_new_dtend(DateValue(day.addDays(1))));
    }
    AddText(event, icalproperty_new_summary(item.title.toUtf8().constData()));
    if (!item.content.isEmpty())
        AddText(event, icalproperty_new_description(item.content.toUtf8().constData()));
    if (item.remind) {
        // The program reminds at the memo's time, or at 09:00 on a day without one.
        icalcomponent* alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
        icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
        AddText(alarm, icalproperty_new_description(item.title.toUtf8().constData()));
        icaltriggertype trigger;
        trigger.time = icaltime_null_time();
        trigger.duration = icaldurationtype_from_int(item.time ? 0 : 9 * 3600);
        icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
        icalcomponent_add_component(event, alarm);
    }
    return event;
}

QByteArray RuleText(const AgendaItem& item) {
    if (item.repeat == Repeat::YearlySolar) {
        // 29 February comes back on the last day of February, also in common years.
        if (item.date.month() == 2 && item.date.day() == 29)
            return "RRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1";
        return "RRULE:FREQ=YEARLY";
    }
    // The lunar month and day of the memo's own date. A memo made in a leap month comes back in
    // the ordinary month of that number, and day 30 falls on the last day of a short month.
    const auto lunar =
        lunar::SharedCalendar().Convert(item.date.year(), item.date.month(), item.date.day());
    if (!lunar)
        return "RRULE:RSCALE=CHINESE;FREQ=YEARLY;SKIP=BACKWARD";
    return QStringLiteral("RRULE:RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=%1;BYMONTHDAY=%2;SKIP=BACKWARD")
        .arg(lunar->month)
        .arg(lunar->day)
        .toLatin1();
}

} // namespace

QByteArray ExportCalendar(const std::vector<AgendaItem>& items, const QDate& today) {
    Component calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(calendar.get(),
                               icalproperty_new_prodid("-//Vantor//Memo book 3//ZH-CN"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(), icalproperty_new_calscale("GREGORIAN"));
    const icaltimetype stamp = icaltime_from_timet_with_zone(QDateTime::currentSecsSinceEpoch(), 0,
                                                             icaltimezone_get_utc_timezone());

    for (const AgendaItem& item : items) {
        if (!item.date.isValid())
            continue;
        const QString uid = Uid(item);
        icalcomponent* event = NewEvent(item, item.date, uid, stamp);
        if (item.repeat != Repeat::None)
            icalcomponent_add_property(event,
                                       icalproperty_new_from_string(RuleText(item).constData()));
        icalcomponent_add_component(calendar.get(), event);

        if (item.repeat != Repeat::YearlyLunar)
            continue;
        // Dated copies for the programs that cannot read a Chinese-calendar rule.
        const QDate from = std::max(today, item.date.addDays(1));
        const QDate to = today.addYears(kLunarCopyYears).addDays(-1);
        for (const QDate& day : agenda::Occurrences(item, from, to)) {
            icalcomponent* copy =
                NewEvent(item, day, uid + day.toString(QStringLiteral("-yyyyMMdd")), stamp);
            icalcomponent_add_property(copy, icalproperty_new_relatedto(uid.toUtf8().constData()));
            icalcomponent_add_component(calendar.get(), copy);
        }
    }
    char* text = icalcomponent_as_ical_string_r(calendar.get());
    QByteArray result(text);
    free(text);
    return result;
}

namespace {

// The local date and time at which an event starts; nothing when DTSTART is missing or unreadable.
std::optional<std::pair<QDate, std::optional<QTime>>> StartOf(icalcomponent* event) {
    if (!icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY))
        return std::nullopt;
    const icaltimetype start = icalcomponent_get_dtstart(event);
    if (icaltime_is_null_time(start) || !icaltime_is_valid_time(start))
        return std::nullopt;
    const QDate day(start.year, start.month, start.day);
    if (!day.isValid())
        return std::nullopt;
    if (start.is_date)
        return std::pair{day, std::optional<QTime>()};
    QDateTime local;
    if (const icaltimezone* zone = icaltime_get_timezone(start)) {
        // A time in a named zone or in UTC: the moment, seen on this computer's clock.
        const time_t moment = icaltime_as_timet_with_zone(start, zone);
        local = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(moment)).toLocalTime();
    } else {
        local = QDateTime(day, QTime(start.hour, start.minute, start.second));
    }
    if (!local.isValid())
        return std::nullopt;
    std::optional<QTime> time = local.time();
    if (*time == QTime(0, 0))
        time.reset(); // midnight is the plain day, as the memo book reads it
    return std::pair{local.date(), time};
}

QString Text(const char* utf8) {
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

// "vantor-memo-<id>", the UID the first exports gave a memo.
bool IsBookLocalUid(const QString& uid) {
    static const QLatin1String prefix("vantor-memo-");
    if (!uid.startsWith(prefix) || uid.size() == prefix.size())
        return false;
    for (qsizetype i = prefix.size(); i < uid.size(); ++i) {
        if (!uid[i].isDigit() || uid[i].unicode() > 127)
            return false;
    }
    return true;
}

// A text as it comes back from a calendar file: iCalendar readers drop the blanks (space, tab,
// form feed, vertical tab) at either end of a property's value, and writers drop carriage
// returns. Two texts that differ only in those are the same text for a file.
QString AsCarried(QString text) {
    text.remove(QLatin1Char('\r'));
    const auto blank = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\f') ||
               c == QLatin1Char('\v');
    };
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && blank(text[from]))
        ++from;
    while (to > from && blank(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

// What identifies an event that has no UID: its date, time, title and content.
using ContentKey = std::tuple<QDate, std::optional<QTime>, QString, QString>;

ContentKey KeyOf(const AgendaItem& item) {
    return {item.date, item.time, AsCarried(item.title), AsCarried(item.content)};
}

bool StartsWith(const QByteArray& text, const QByteArray& line) {
    QByteArray head = text.left(line.size() + 8).trimmed();
    if (head.startsWith("\xEF\xBB\xBF"))
        head = head.mid(3);
    return head.toUpper().startsWith(line);
}

} // namespace

ParseOutcome ParseCalendar(const QByteArray& text) {
    auto refuse = [](const QString& why) {
        return ParseOutcome{std::nullopt,
                            QStringLiteral("日历文件无法读取：%1。没有导入任何内容。").arg(why)};
    };
    if (!StartsWith(text, "BEGIN:VCALENDAR"))
        return refuse(QStringLiteral("它不是 iCalendar 日历文件"));
    if (!text.trimmed().toUpper().endsWith("END:VCALENDAR"))
        return refuse(QStringLiteral("文件不完整（缺少结尾的 END:VCALENDAR）"));
    if (text.contains('\0'))
        return refuse(QStringLiteral("文件中有不属于文本的内容"));

    Component root(icalparser_parse_string(text.constData()));
    if (!root)
        return refuse(QStringLiteral("它不是 iCalendar 日历文件"));

    std::vector<icalcomponent*> calendars;
    if (icalcomponent_isa(root.get()) == ICAL_VCALENDAR_COMPONENT) {
        calendars.push_back(root.get());
    } else if (icalcomponent_isa(root.get()) == ICAL_XROOT_COMPONENT) {
        for (icalcomponent* c =
                 icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT);
             c; c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT))
            calendars.push_back(c);
    }
    if (calendars.empty())
        return refuse(QStringLiteral("它不是 iCalendar 日历文件"));

    struct Read {
        AgendaItem item;
        QString uid;
        QString relatedTo;
        bool modified = false;
    };
    std::vector<Read> events;
    QSet<QString> lunarMasters;
    for (icalcomponent* calendar : calendars) {
        for (icalcomponent* event =
                 icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
             event; event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
            Read read;
            const auto start = StartOf(event);
            if (!start) {
                const QString title = Text(icalcomponent_get_summary(event));
                return refuse(QStringLiteral("第 %1 个日程（%2）没有可读的开始日期")
                                  .arg(events.size() + 1)
                                  .arg(title.isEmpty() ? QStringLiteral("无主题") : title));
            }
            read.item.date = start->first;
            read.item.time = start->second;
            read.item.title = Text(icalcomponent_get_summary(event));
            read.item.content = Text(icalcomponent_get_description(event));
            read.item.remind =
                icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT) != nullptr;
            read.uid = Text(icalcomponent_get_uid(event));
            // Our first exports named memos by their id in their own book, so those UIDs repeat
            // across books and identify nothing: such an event is taken as one without a UID.
            if (!IsBookLocalUid(read.uid))
                read.item.uid = read.uid;
            if (icalproperty* related =
                    icalcomponent_get_first_property(event, ICAL_RELATEDTO_PROPERTY))
                read.relatedTo = Text(icalproperty_get_relatedto(related));
            read.modified =
                icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY) != nullptr;
            if (icalproperty* rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY)) {
                const icalrecurrencetype recur = icalproperty_get_rrule(rule);
                const QByteArray scale = QByteArray(recur.rscale ? recur.rscale : "").toUpper();
                const bool yearly = recur.freq == ICAL_YEARLY_RECURRENCE && recur.interval <= 1;
                if (yearly && scale == "CHINESE") {
                    read.item.repeat = Repeat::YearlyLunar;
                    lunarMasters.insert(read.uid);
                } else if (yearly && (scale.isEmpty() || scale == "GREGORIAN")) {
                    read.item.repeat = Repeat::YearlySolar;
                } else {
                    read.item.repeat = Repeat::None;
                    read.item.id = -1; // marks an unsupported rule for the count below
                }
            }
            events.push_back(std::move(read));
        }
    }

    ParsedCalendar parsed;
    parsed.events = static_cast<int>(events.size());
    for (Read& read : events) {
        if (read.modified) {
            ++parsed.modifiedOccurrences;
            continue;
        }
        if (!read.relatedTo.isEmpty() && lunarMasters.contains(read.relatedTo)) {
            ++parsed.lunarCopies;
            continue;
        }
        if (read.item.id == -1) {
            ++parsed.otherRepeats;
            read.item.id = 0;
        }
        parsed.items.push_back(std::move(read.item));
    }
    return ParseOutcome{std::move(parsed), {}};
}

ImportReport ImportIntoNoteDb(const QString& notePath, const ParsedCalendar& calendar) {
    ImportReport report;
    report.read = calendar;
    auto existing = agenda::ReadAgenda(notePath);
    if (!existing) {
        report.failure = existing.error();
        // A book that cannot even be read around its damage is no more written into than one
        // that can: the refusal says so.
        if (memo::IsNoteDbDamaged(notePath))
            report.failure->kind = memo::NoteErrorKind::Damaged;
        return report;
    }
    QHash<QString, const AgendaItem*> byUid;
    std::set<ContentKey> known;
    for (const AgendaItem& item : *existing) {
        byUid.insert(item.uid, &item);
        known.insert(KeyOf(item));
    }
    QSet<QString> seenUids; // of this file
    std::vector<AgendaItem> writes;
    for (const AgendaItem& item : calendar.items) {
        if (!item.uid.isEmpty()) {
            // An event with a UID is that memo: a second event of the file with the same UID
            // is a duplicate, one already in the book is updated in place.
            if (seenUids.contains(item.uid)) {
                ++report.duplicates;
                continue;
            }
            seenUids.insert(item.uid);
            if (const AgendaItem* stored = byUid.value(item.uid)) {
                AgendaItem updated = item;
                updated.id = stored->id;
                // A text the file gave back as it carries the stored one stays as stored.
                if (AsCarried(stored->title) == AsCarried(item.title))
                    updated.title = stored->title;
                if (AsCarried(stored->content) == AsCarried(item.content))
                    updated.content = stored->content;
                if (updated.title == stored->title && updated.content == stored->content &&
                    updated.date == stored->date && updated.time == stored->time &&
                    updated.remind == stored->remind && updated.repeat == stored->repeat) {
                    ++report.duplicates;
                    continue;
                }
                ++report.updated;
                writes.push_back(std::move(updated));
                continue;
            }
            known.insert(KeyOf(item));
        } else {
            // Without a UID: the same date, time, title and content as a memo of the book (or
            // an earlier event of the file) is the same memo.
            if (!known.insert(KeyOf(item)).second) {
                ++report.duplicates;
                continue;
            }
        }
        ++report.imported;
        writes.push_back(item);
        writes.back().id = 0;
    }
    // One transaction for the whole file: fast for thousands of events, and all or nothing.
    if (writes.empty())
        return report;
    if (auto written = agenda::WriteAgendaItems(notePath, writes); !written) {
        report.failure = written.error();
        report.imported = 0;
        report.updated = 0;
    }
    return report;
}

QString DescribeImport(const ImportReport& report) {
    const ParsedCalendar& read = report.read;
    QStringList lines;
    lines << QStringLiteral("日历文件中有 %1 个日程：导入 %2 条备忘录，更新 %3 条已有的备忘录，"
                            "%4 条与已有备忘录相同，已跳过。")
                 .arg(read.events)
                 .arg(report.imported)
                 .arg(report.updated)
                 .arg(report.duplicates);
    if (read.lunarCopies > 0)
        lines << QStringLiteral(
                     "%1 个日程是农历重复日程按日期列出的副本，已跳过（农历重复规则已导入）。")
                     .arg(read.lunarCopies);
    if (read.modifiedOccurrences > 0)
        lines << QStringLiteral("%1 个日程是重复日程中单独修改的一次，已跳过。")
                     .arg(read.modifiedOccurrences);
    if (read.otherRepeats > 0)
        lines << QStringLiteral("%1 个日程的重复方式不是每年一次，只按首次日期导入。")
                     .arg(read.otherRepeats);
    return lines.join(QLatin1Char('\n'));
}

FileOutcome ExportCalendarFile(const QString& notePath, const QString& icsPath,
                               const QDate& today) {
    if (IcalMissing())
        return {false, IcalMissingMessage()};
    // The memos that have no UID yet get theirs stored first, so that every export of the book
    // gives the same ones. A book that cannot be written (damaged, read-only, locked) is
    // exported with the UIDs derived from the file and the memo ids, which are the ones a later
    // write stores (noteuid.h).
    (void)memo::AssignNoteUids(notePath);
    auto items = agenda::ReadAgenda(notePath);
    if (!items)
        return {false, memo::DescribeNoteError(items.error())};
    const QByteArray text = ExportCalendar(*items, today);
    QSaveFile file(icsPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        return {false,
                QStringLiteral("日历文件无法写入：%1").arg(QDir::toNativeSeparators(icsPath))};
    int lunar = 0;
    for (const AgendaItem& item : *items)
        lunar += item.repeat == Repeat::YearlyLunar ? 1 : 0;
    QString message = QStringLiteral("已将 %1 条备忘录导出到日历文件：\n%2")
                          .arg(items->size())
                          .arg(QDir::toNativeSeparators(icsPath));
    if (lunar > 0)
        message += QStringLiteral("\n其中 %1 条按农历每年重复，另附今后 %2 年的日期。")
                       .arg(lunar)
                       .arg(kLunarCopyYears);
    return {true, message};
}

FileOutcome ImportCalendarFile(const QString& notePath, const QString& icsPath) {
    QFile file(icsPath);
    if (!file.open(QIODevice::ReadOnly))
        return {false,
                QStringLiteral("日历文件无法打开：%1").arg(QDir::toNativeSeparators(icsPath))};
    if (file.size() > kMaxCalendarFileBytes)
        return {false, QStringLiteral("日历文件太大（超过 %1 MB），没有导入任何内容。")
                           .arg(kMaxCalendarFileBytes / (1024 * 1024))};
    if (IcalMissing())
        return {false, IcalMissingMessage()};
    const QByteArray text = file.read(kMaxCalendarFileBytes + 1);
    const ParseOutcome parsed = ParseCalendar(text);
    if (!parsed.calendar)
        return {false, parsed.error};
    const ImportReport report = ImportIntoNoteDb(notePath, *parsed.calendar);
    if (report.failure) {
        // The refusal of a damaged book says itself that nothing was written.
        if (report.failure->kind == memo::NoteErrorKind::Damaged)
            return {false, QStringLiteral("日历文件没有导入：%1")
                               .arg(memo::DescribeNoteError(*report.failure))};
        return {false, QStringLiteral("日历文件没有导入：%1没有导入任何内容。")
                           .arg(memo::DescribeNoteError(*report.failure))};
    }
    return {true, DescribeImport(report)};
}

} // namespace vantor::ical
