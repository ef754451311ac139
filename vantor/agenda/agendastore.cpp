#include "agendastore.h"

#include "notebackup.h"
#include "notelimits.h"
#include "notesalvage.h"
#include "notesql.h"
#include "noteuid.h"
#include "occurrences.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>

namespace vantor::agenda {

using memo::NoteDb;
using memo::NoteError;
using memo::NoteErrorKind;
using memo::NoteResult;
using memo::NoteRow;
using memo::Statement;
using memo::Transaction;

namespace {

constexpr char kYearlySolar[] = "yearly-solar";
constexpr char kYearlyLunar[] = "yearly-lunar";

// The columns every read selects, in this order; the rule is NULL for a memo without one.
constexpr char kColumns[] = "b.id, b.sdate, b.stitle, b.scontent, b.stip";

NoteResult<Statement> prepare(const NoteDb& db, QByteArrayView sql) {
    return memo::Prepare(db, sql);
}

// A text column; NULL reads as empty.
QString columnText(const NoteRow& row, int column) {
    return row.text(column).value_or(QString());
}

// A stored date: the fixed forms this program writes are read directly (the calendar reads a
// thousand of them for every page), anything else the way the memo book reads dates.
std::optional<memo::NoteDate> columnDate(const NoteRow& row, int column) {
    const QByteArrayView stored = row.utf8(column);
    const char* text = stored.data();
    const int size = static_cast<int>(stored.size());
    const auto number = [text](int at, int digits) {
        int value = 0;
        for (int i = at; i < at + digits; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    if (text && (size == 10 || size == 19) && text[4] == '-' && text[7] == '-' &&
        (size == 10 || (text[10] == ' ' && text[13] == ':' && text[16] == ':'))) {
        const QDate day(number(0, 4), number(5, 2), number(8, 2));
        if (day.isValid() && number(0, 4) >= 0) {
            memo::NoteDate date{day, std::nullopt};
            if (size == 10)
                return date;
            const QTime time(number(11, 2), number(14, 2), number(17, 2));
            if (time.isValid()) {
                if (time != QTime(0, 0))
                    date.time = time;
                return date;
            }
        }
    }
    return memo::ParseNoteDate(QString::fromUtf8(text, size));
}

// Runs a query whose first columns are a memo's id and date text, and hands every row whose date
// `readDate` can read to `fill`, with the item's id, date and time already set.
template <typename ReadDate, typename Fill>
NoteResult<std::vector<AgendaItem>> readRows(const NoteDb& db, const QByteArray& sql,
                                             const QStringList& texts, ReadDate readDate,
                                             Fill fill) {
    auto statement = prepare(db, sql);
    if (!statement)
        return statement.error();
    Statement& s = *statement;
    for (int i = 0; i < texts.size(); ++i) {
        if (auto bound = s.bind(i + 1, texts[i]); !bound)
            return bound.error();
    }
    std::vector<AgendaItem> items;
    for (;;) {
        auto row = s.step();
        if (!row)
            return row.error();
        if (!*row)
            return items;
        const std::optional<qint64> id = s.integer(0);
        if (!id || s.isNull(1))
            continue;
        const std::optional<memo::NoteDate> date = readDate(s);
        if (!date)
            continue;
        AgendaItem item;
        item.id = *id;
        item.date = date->day;
        item.time = date->time;
        fill(s, item);
        items.push_back(std::move(item));
    }
}

// Runs a query whose columns are kColumns and then the rule; keeps the rows whose date reads.
NoteResult<std::vector<AgendaItem>> readItems(const NoteDb& db, const QByteArray& sql,
                                              const QStringList& texts = {}) {
    return readRows(
        db, sql, texts, [](const NoteRow& s) { return memo::ParseNoteDate(columnText(s, 1)); },
        [](const NoteRow& s, AgendaItem& item) {
            item.title = columnText(s, 2);
            item.content = columnText(s, 3);
            item.remind = columnText(s, 4) == QStringLiteral("是");
            if (const auto rule = s.text(5))
                item.repeat = RepeatFromRuleText(*rule);
            item.uid = columnText(s, 6);
        });
}

// Gives every memo without a stored UID the one derived from what it holds, the one that the
// next write stores (the file may be damaged or read-only, and is then never written).
void deriveMissingUids(std::vector<AgendaItem>& items) {
    for (AgendaItem& item : items) {
        if (item.uid.isEmpty())
            item.uid =
                memo::DerivedNoteUid(item.id, {item.date, item.time}, item.title, item.content);
    }
}

// The memos with their rules (none in a file without the rule table) and UIDs, the query ending
// in `tail` (a WHERE or ORDER BY clause on beiwang b) with `texts` bound to its parameters.
NoteResult<std::vector<AgendaItem>> readWithRules(const NoteDb& db, const char* tail,
                                                  const QStringList& texts = {}) {
    auto hasRepeat = memo::HasTable(db, QStringLiteral("memo_repeat"));
    if (!hasRepeat)
        return hasRepeat.error();
    auto hasUid = memo::HasTable(db, QStringLiteral("memo_uid"));
    if (!hasUid)
        return hasUid.error();
    QByteArray sql = QByteArrayLiteral("SELECT ") + kColumns;
    sql += *hasRepeat ? ", r.rule" : ", NULL";
    sql += *hasUid ? ", u.uid FROM beiwang b" : ", NULL FROM beiwang b";
    if (*hasRepeat)
        sql += " LEFT JOIN memo_repeat r ON r.id = b.id";
    if (*hasUid)
        sql += " LEFT JOIN memo_uid u ON u.id = b.id";
    sql += tail;
    auto items = readItems(db, sql, texts);
    if (items)
        deriveMissingUids(*items);
    return items;
}

// The stored form of the item's date and time.
QString storedDate(const AgendaItem& item) {
    memo::NoteDate date{item.date, std::nullopt};
    if (item.time && *item.time != QTime(0, 0))
        date.time = QTime(item.time->hour(), item.time->minute(), item.time->second());
    return memo::StoredNoteDate(date);
}

// Whether the rule table keeps a copy of each repeating memo's date (tables made by the first
// builds of the agenda lack it; their next write adds it).
NoteResult<bool> hasDateCopy(const NoteDb& db) {
    auto statement = prepare(db, "PRAGMA table_info(memo_repeat)");
    if (!statement)
        return statement.error();
    for (;;) {
        auto row = statement->step();
        if (!row)
            return row.error();
        if (!*row)
            return false;
        if (columnText(*statement, 1) == QLatin1String("sdate"))
            return true;
    }
}

// A memo as the occurrence rules need it: id, date, time and rule, nothing of its texts.
NoteResult<std::vector<AgendaItem>> readBare(const NoteDb& db, const QByteArray& sql,
                                             const QStringList& texts, bool withRule) {
    return readRows(
        db, sql, texts, [](const NoteRow& s) { return columnDate(s, 1); },
        [withRule](const NoteRow& s, AgendaItem& item) {
            if (withRule)
                item.repeat = RepeatFromRuleText(columnText(s, 2));
        });
}

// Where the memos of [from, to] occur: the memos dated in the span (whatever their time of day)
// and the repeating memos whose rule brings them into it, each on its days there, in the order
// of the day. `detail` says how much of each memo is read: what the rules need (for counting),
// the titles as well (for the calendar's marks; a long content is not read), or everything.
//
// The two reads are shaped for the file's encryption, where every page touched is a page
// decrypted: the span's memos come from the date index alone, and the repeating memos from the
// rule table with its copy of their dates, checked against the date index (a memo deleted
// meanwhile, or one whose date changed elsewhere, is not taken). Only the memos that do occur
// are then read in full.
NoteResult<std::vector<AgendaOccurrence>> collect(const NoteDb& db, const QDate& from,
                                                  const QDate& to, AgendaDetail detail) {
    const bool withTitles = detail != AgendaDetail::Dates;
    const bool full = detail == AgendaDetail::Full;
    std::vector<AgendaOccurrence> found;
    // One read transaction for all the statements: the file is locked and its first page read
    // once, not once for every look-up.
    auto read = Transaction::Begin(db, Transaction::Mode::Deferred);
    if (!read)
        return read.error();
    auto hasRepeat = memo::HasTable(db, QStringLiteral("memo_repeat"));
    if (!hasRepeat)
        return hasRepeat.error();
    // Stored dates are "yyyy-mm-dd" or "yyyy-mm-dd hh:mm:ss", so one range of the date index
    // holds every memo of the span.
    const QStringList bounds{memo::DayText(from), memo::DayText(to) + QLatin1Char('~')};
    auto dated = readBare(db, "SELECT id, sdate FROM beiwang WHERE sdate >= ?1 AND sdate < ?2",
                          bounds, false);
    if (!dated)
        return dated.error();

    std::vector<AgendaItem> repeating;
    bool unchecked = false; // the rule rows' dates are copies, not yet checked against beiwang
    if (*hasRepeat) {
        auto copy = hasDateCopy(db);
        if (!copy)
            return copy.error();
        auto rows = readBare(db,
                             *copy ? "SELECT id, sdate, rule FROM memo_repeat"
                                   : "SELECT r.id, b.sdate, r.rule FROM memo_repeat r"
                                     " JOIN beiwang b ON b.id = r.id",
                             {}, true);
        if (!rows)
            return rows.error();
        repeating = std::move(*rows);
        unchecked = *copy;
    }

    // The repeating memos are placed by their rules (their own date included); the others
    // dated in the span on their date, each once. A memo whose rule row copied another date
    // than it has is placed on its date and, failing the check below, not by the rule.
    QHash<qint64, memo::NoteDate> ruled;
    for (const AgendaItem& item : repeating)
        ruled.insert(item.id, {item.date, item.time});
    QSet<qint64> placed;
    for (const AgendaItem& item : *dated) {
        if (placed.contains(item.id))
            continue;
        placed.insert(item.id);
        const auto rule = ruled.constFind(item.id);
        if (rule != ruled.constEnd() && *rule == memo::NoteDate{item.date, item.time})
            continue;
        found.push_back({item.date, item});
    }
    // A screen's span is indexed once; a long span goes year by year per memo instead.
    constexpr qint64 kIndexedDays = 400;
    std::optional<OccurrenceIndex> index;
    if (from.daysTo(to) <= kIndexedDays)
        index.emplace(from, to);
    for (const AgendaItem& item : repeating) {
        for (const QDate& day : index ? index->Dates(item) : Occurrences(item, from, to))
            found.push_back({day, item});
    }

    // A rule row is believed only while its memo is there with the date it copied: the memo
    // book's delete leaves the row behind. Only the memos that occur are checked, each by one
    // look-up (in the date index alone when their texts are not wanted).
    if (found.empty() || (!withTitles && !unchecked))
        return found;
    auto lookup =
        prepare(db, full         ? "SELECT sdate, stitle, scontent, stip FROM beiwang"
                                   " WHERE id = ?2"
                    : withTitles ? "SELECT sdate, stitle FROM beiwang WHERE id = ?2"
                                 : "SELECT sdate FROM beiwang WHERE sdate = ?1 AND +id = ?2");
    if (!lookup)
        return lookup.error();
    struct Texts {
        QString title, content;
        bool remind = false;
    };
    QHash<qint64, Texts> texts;   // of the memos that are there
    QHash<qint64, bool> believed; // whether a rule row's copied date is the memo's date
    for (const AgendaOccurrence& o : found) {
        const qint64 id = o.item.id;
        const bool check = unchecked && o.item.repeat != Repeat::None;
        if (!(withTitles && !texts.contains(id)) && !(check && !believed.contains(id)))
            continue;
        Statement& s = *lookup;
        s.reset();
        if (!withTitles) {
            if (auto bound = s.bind(1, storedDate(o.item)); !bound)
                return bound.error();
        }
        if (auto bound = s.bind(2, id); !bound)
            return bound.error();
        const auto row = s.step();
        if (!row)
            return row.error();
        const bool exists = *row;
        if (check)
            believed.insert(id,
                            exists && columnDate(s, 0) == memo::NoteDate{o.item.date, o.item.time});
        if (exists && withTitles && !texts.contains(id)) {
            Texts row;
            row.title = columnText(s, 1);
            if (full) {
                row.content = columnText(s, 2);
                row.remind = columnText(s, 3) == QStringLiteral("是");
            }
            texts.insert(id, std::move(row));
        }
    }
    std::erase_if(found, [&](const AgendaOccurrence& o) {
        if (unchecked && o.item.repeat != Repeat::None && !believed.value(o.item.id))
            return true;
        return withTitles && !texts.contains(o.item.id);
    });
    if (withTitles) {
        for (AgendaOccurrence& o : found) {
            const Texts& row = texts[o.item.id];
            o.item.title = row.title;
            o.item.content = row.content;
            o.item.remind = row.remind;
        }
    }
    return found;
}

bool earlier(const AgendaOccurrence& a, const AgendaOccurrence& b) {
    if (a.day != b.day)
        return a.day < b.day;
    // Memos without a time of day come first, then by time, then in the order of entry.
    const QTime ta = a.item.time.value_or(QTime(0, 0));
    const QTime tb = b.item.time.value_or(QTime(0, 0));
    if (a.item.time.has_value() != b.item.time.has_value())
        return !a.item.time.has_value();
    if (ta != tb)
        return ta < tb;
    return a.item.id < b.item.id;
}

// What every write does first, inside its transaction: the rule and UID tables exist, and no row
// of a memo that is gone stays behind (neither a rule nor a remembered reminder; a UID left
// behind gives way when another memo takes it, see SetNoteUid).
NoteResult<void> prepareWrite(const NoteDb& db) {
    if (auto made = memo::EnsureNoteUidTable(db); !made)
        return made;
    if (auto done = db.exec("CREATE TABLE IF NOT EXISTS memo_repeat ("
                            " id INTEGER PRIMARY KEY, rule TEXT NOT NULL, sdate TEXT);"
                            "DELETE FROM memo_repeat WHERE id NOT IN (SELECT id FROM beiwang)");
        !done)
        return done;
    auto copy = hasDateCopy(db);
    if (!copy)
        return copy.error();
    if (!*copy) {
        if (auto added = db.exec("ALTER TABLE memo_repeat ADD COLUMN sdate TEXT;"
                                 "UPDATE memo_repeat SET sdate ="
                                 " (SELECT sdate FROM beiwang WHERE beiwang.id = memo_repeat.id)");
            !added)
            return added;
    }
    auto reminded = memo::HasTable(db, QStringLiteral("memo_reminded"));
    if (!reminded)
        return reminded.error();
    if (*reminded)
        return db.exec("DELETE FROM memo_reminded WHERE id NOT IN (SELECT id FROM beiwang)");
    return {};
}

NoteResult<void> writeRule(const NoteDb& db, qint64 id, Repeat repeat, const QString& sdate) {
    const bool none = repeat == Repeat::None;
    auto statement = prepare(db, none ? "DELETE FROM memo_repeat WHERE id = ?1"
                                      : "INSERT OR REPLACE INTO memo_repeat (id, rule, sdate)"
                                        " VALUES (?1, ?2, ?3)");
    if (!statement)
        return statement.error();
    if (auto bound = statement->bind(1, id); !bound)
        return bound;
    if (!none) {
        if (auto bound = statement->bind(2, RepeatRuleText(repeat)); !bound)
            return bound;
        if (auto bound = statement->bind(3, sdate); !bound)
            return bound;
    }
    return statement->run();
}

// Binds the four written columns of beiwang to ?1 ... ?4.
NoteResult<void> bindColumns(Statement& s, const AgendaItem& item) {
    const QString columns[] = {storedDate(item), item.title, item.content,
                               item.remind ? QStringLiteral("是") : QStringLiteral("否")};
    for (int i = 0; i < 4; ++i) {
        if (auto bound = s.bind(i + 1, columns[i]); !bound)
            return bound;
    }
    return {};
}

NoteError invalidDate(const AgendaItem& item) {
    return NoteError{NoteErrorKind::Date,
                     QStringLiteral("not a date: \"%1\"").arg(item.date.toString(Qt::ISODate))};
}

// Why one item cannot be written at all, before the file is opened: no valid date, or a title
// or content over the store's limits.
std::optional<NoteError> unwritable(const AgendaItem& item) {
    if (!item.date.isValid())
        return invalidDate(item);
    if (const auto tooLong = memo::NoteSizeProblem(item.title, item.content))
        return NoteError{memo::NoteErrorKind::TooLong, *tooLong};
    return std::nullopt;
}

// Runs `write` inside one immediate transaction: all of it is kept, or none. A file known
// damaged is not written into.
template <typename T, typename Write>
NoteResult<T> inTransaction(const QString& path, Write write) {
    auto db = memo::OpenNoteBook(path, memo::NoteAccess::Write);
    if (!db)
        return db.error();
    memo::BackUpBeforeWriting(path);
    auto transaction = Transaction::Begin(*db, Transaction::Mode::Immediate);
    if (!transaction)
        return transaction.error();
    if (auto ready = prepareWrite(*db); !ready)
        return ready.error();
    NoteResult<T> result = write(*db);
    if (!result)
        return result;
    if (auto committed = transaction->commit(); !committed)
        return committed.error();
    return result;
}

// Every memo of a damaged file that can still be read, with its rule, in id order: what is left
// of the memo table, and of the rule table (a rule whose rows are lost reads as no rule).
NoteResult<std::vector<AgendaItem>> salvageItems(const QString& path) {
    auto db = memo::OpenForSalvage(path);
    if (!db)
        return db.error();
    QHash<qint64, Repeat> rules;
    (void)memo::SalvageRows(db->handle(), QStringLiteral("memo_repeat"), QStringLiteral("id, rule"),
                            [&](sqlite3_stmt* s) {
                                const NoteRow row(s);
                                if (const auto id = row.integer(1))
                                    rules.insert(*id, RepeatFromRuleText(columnText(row, 2)));
                            });
    QHash<qint64, QString> uids;
    (void)memo::SalvageRows(db->handle(), QStringLiteral("memo_uid"), QStringLiteral("id, uid"),
                            [&](sqlite3_stmt* s) {
                                const NoteRow row(s);
                                if (const auto id = row.integer(1))
                                    uids.insert(*id, columnText(row, 2));
                            });
    std::vector<AgendaItem> items;
    const auto read = memo::SalvageRows(
        db->handle(), QStringLiteral("beiwang"),
        QStringLiteral("id, sdate, stitle, scontent, stip"), [&](sqlite3_stmt* s) {
            const NoteRow row(s);
            const auto id = row.integer(1);
            const auto date = row.isNull(2) ? std::nullopt : columnDate(row, 2);
            if (!id || !date)
                return;
            AgendaItem item;
            item.id = *id;
            item.date = date->day;
            item.time = date->time;
            item.title = columnText(row, 3);
            item.content = columnText(row, 4);
            item.remind = columnText(row, 5) == QStringLiteral("是");
            item.repeat = rules.value(*id, Repeat::None);
            item.uid = uids.value(*id);
            items.push_back(std::move(item));
        });
    if (!read)
        return read.error();
    std::sort(items.begin(), items.end(),
              [](const AgendaItem& a, const AgendaItem& b) { return a.id < b.id; });
    deriveMissingUids(items);
    return items;
}

// What collect() finds, from what is left of a damaged file.
NoteResult<std::vector<AgendaOccurrence>>
collectAroundDamage(const QString& path, const QDate& from, const QDate& to, AgendaDetail detail) {
    auto items = salvageItems(path);
    if (!items)
        return items.error();
    std::vector<AgendaOccurrence> found;
    for (AgendaItem& item : *items) {
        if (detail != AgendaDetail::Full) {
            item.content.clear();
            item.remind = false;
            if (detail == AgendaDetail::Dates)
                item.title.clear();
        }
        item.uid.clear(); // as the span reads of a sound file give it
        for (const QDate& day : Occurrences(item, from, to))
            found.push_back({day, item});
    }
    return found;
}

constexpr char kInsertSql[] =
    "INSERT INTO beiwang (sdate, stitle, scontent, stip) VALUES (?1, ?2, ?3, ?4)";
constexpr char kUpdateSql[] =
    "UPDATE beiwang SET sdate = ?1, stitle = ?2, scontent = ?3, stip = ?4 WHERE id = ?5";

// Adds the memo with its rule and its UID (the one it carries, or a new one); returns its id.
NoteResult<qint64> addItem(const NoteDb& db, Statement& insert, const AgendaItem& item) {
    insert.reset();
    if (auto bound = bindColumns(insert, item); !bound)
        return bound.error();
    if (auto added = insert.run(); !added)
        return added.error();
    const qint64 id = db.lastInsertId();
    if (auto ruled = writeRule(db, id, item.repeat, storedDate(item)); !ruled)
        return ruled.error();
    if (auto set = memo::SetNoteUid(db, id, item.uid.isEmpty() ? memo::NewNoteUid() : item.uid);
        !set)
        return set.error();
    return id;
}

// Rewrites the memo with item.id and its rule; the memo keeps its UID (when it had none yet, the
// one derived from what it held before). False when there is no such memo.
NoteResult<bool> rewriteItem(const NoteDb& db, Statement& update, const AgendaItem& item) {
    if (auto kept = memo::KeepNoteUid(db, item.id); !kept)
        return kept.error();
    update.reset();
    if (auto bound = bindColumns(update, item); !bound)
        return bound.error();
    if (auto bound = update.bind(5, item.id); !bound)
        return bound.error();
    if (auto changed = update.run(); !changed)
        return changed.error();
    if (db.changes() == 0)
        return false;
    if (auto ruled = writeRule(db, item.id, item.repeat, storedDate(item)); !ruled)
        return ruled.error();
    return true;
}

} // namespace

QString RepeatRuleText(Repeat repeat) {
    switch (repeat) {
    case Repeat::YearlySolar:
        return QLatin1String(kYearlySolar);
    case Repeat::YearlyLunar:
        return QLatin1String(kYearlyLunar);
    case Repeat::None:
        break;
    }
    return {};
}

Repeat RepeatFromRuleText(const QString& text) {
    if (text == QLatin1String(kYearlySolar))
        return Repeat::YearlySolar;
    if (text == QLatin1String(kYearlyLunar))
        return Repeat::YearlyLunar;
    return Repeat::None;
}

NoteResult<std::vector<AgendaItem>> ReadAgenda(const QString& path) {
    return memo::ReadNoteBook<std::vector<AgendaItem>>(
        path, [](const NoteDb& db) { return readWithRules(db, " ORDER BY b.id"); },
        [&] { return salvageItems(path); });
}

NoteResult<AgendaItem> ReadAgendaItem(const QString& path, qint64 id) {
    auto items = memo::ReadNoteBook<std::vector<AgendaItem>>(
        path,
        [id](const NoteDb& db) {
            return readWithRules(db, " WHERE b.id = ?1", {QString::number(id)});
        },
        [&] { return salvageItems(path); });
    if (!items)
        return items.error();
    const auto it = std::find_if(items->begin(), items->end(),
                                 [id](const AgendaItem& item) { return item.id == id; });
    if (it == items->end())
        return NoteError{NoteErrorKind::NoSuchRow, QStringLiteral("no memo with id %1").arg(id)};
    return std::move(*it);
}

NoteResult<qint64> AppendAgendaItem(const QString& path, const AgendaItem& item) {
    if (auto problem = unwritable(item))
        return *problem;
    return inTransaction<qint64>(path, [&](const NoteDb& db) -> NoteResult<qint64> {
        auto insert = prepare(db, kInsertSql);
        if (!insert)
            return insert.error();
        return addItem(db, *insert, item);
    });
}

NoteResult<void> UpdateAgendaItem(const QString& path, const AgendaItem& item) {
    if (auto problem = unwritable(item))
        return *problem;
    return inTransaction<void>(path, [&](const NoteDb& db) -> NoteResult<void> {
        auto update = prepare(db, kUpdateSql);
        if (!update)
            return update.error();
        auto rewritten = rewriteItem(db, *update, item);
        if (!rewritten)
            return rewritten.error();
        if (!*rewritten)
            return NoteError{NoteErrorKind::NoSuchRow,
                             QStringLiteral("no memo with id %1").arg(item.id)};
        return {};
    });
}

NoteResult<std::vector<AgendaOccurrence>> ReadAgendaBetween(const QString& path, const QDate& from,
                                                            const QDate& to, AgendaDetail detail) {
    if (!from.isValid() || !to.isValid() || from > to)
        return std::vector<AgendaOccurrence>{};
    auto found = memo::ReadNoteBook<std::vector<AgendaOccurrence>>(
        path, [&](const NoteDb& db) { return collect(db, from, to, detail); },
        [&] { return collectAroundDamage(path, from, to, detail); });
    if (!found)
        return found.error();
    std::sort(found->begin(), found->end(), earlier);
    return found;
}

NoteResult<std::vector<AgendaItem>> ReadAgendaOn(const QString& path, const QDate& day) {
    auto occurrences = ReadAgendaBetween(path, day, day);
    if (!occurrences)
        return occurrences.error();
    std::vector<AgendaItem> items;
    items.reserve(occurrences->size());
    for (AgendaOccurrence& occurrence : *occurrences)
        items.push_back(std::move(occurrence.item));
    return items;
}

NoteResult<int> CountAgendaOn(const QString& path, const QDate& day) {
    if (!day.isValid())
        return 0;
    const auto found = memo::ReadNoteBook<std::vector<AgendaOccurrence>>(
        path, [&](const NoteDb& db) { return collect(db, day, day, AgendaDetail::Dates); },
        [&] { return collectAroundDamage(path, day, day, AgendaDetail::Dates); });
    if (!found)
        return found.error();
    return static_cast<int>(found->size());
}

NoteResult<std::vector<qint64>> AppendAgendaItems(const QString& path,
                                                  const std::vector<AgendaItem>& items) {
    std::vector<AgendaItem> fresh = items;
    for (AgendaItem& item : fresh)
        item.id = 0;
    return WriteAgendaItems(path, fresh);
}

NoteResult<std::vector<qint64>> WriteAgendaItems(const QString& path,
                                                 const std::vector<AgendaItem>& items) {
    for (const AgendaItem& item : items) {
        if (!item.date.isValid())
            return invalidDate(item);
    }
    return inTransaction<std::vector<qint64>>(
        path, [&](const NoteDb& db) -> NoteResult<std::vector<qint64>> {
            auto insert = prepare(db, kInsertSql);
            if (!insert)
                return insert.error();
            auto update = prepare(db, kUpdateSql);
            if (!update)
                return update.error();
            std::vector<qint64> ids;
            ids.reserve(items.size());
            for (const AgendaItem& item : items) {
                if (item.id != 0) {
                    auto rewritten = rewriteItem(db, *update, item);
                    if (!rewritten)
                        return rewritten.error();
                    if (*rewritten) {
                        ids.push_back(item.id);
                        continue;
                    }
                }
                // New, or deleted meanwhile: added (with the UID it carries).
                auto id = addItem(db, *insert, item);
                if (!id)
                    return id.error();
                ids.push_back(*id);
            }
            return ids;
        });
}

} // namespace vantor::agenda
