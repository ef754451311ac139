#include "agendastore.h"

#include "occurrences.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace vantor::agenda {

using memo::NoteDb;
using memo::NoteError;
using memo::NoteErrorKind;
using memo::NoteResult;

namespace {

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

constexpr char kYearlySolar[] = "yearly-solar";
constexpr char kYearlyLunar[] = "yearly-lunar";

// The columns every read selects, in this order; the rule is NULL for a memo without one.
constexpr char kColumns[] = "b.id, b.sdate, b.stitle, b.scontent, b.stip";

NoteResult<Statement> prepare(const NoteDb& db, const QByteArray& sql) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db.handle(), sql.constData(), -1, &raw, nullptr);
    Statement statement(raw);
    if (rc != SQLITE_OK)
        return memo::NoteErrorFromEngine(db.handle(), rc);
    return statement;
}

NoteResult<void> exec(const NoteDb& db, const char* sql) {
    const int rc = sqlite3_exec(db.handle(), sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return memo::NoteErrorFromEngine(db.handle(), rc);
    return {};
}

void bindText(sqlite3_stmt* statement, int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(statement, index, utf8.constData(), static_cast<int>(utf8.size()),
                      SQLITE_TRANSIENT);
}

QString columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

NoteResult<bool> tableExists(const NoteDb& db, const char* name) {
    auto statement = prepare(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    if (!statement)
        return statement.error();
    sqlite3_bind_text(statement->get(), 1, name, -1, SQLITE_STATIC);
    const int rc = sqlite3_step(statement->get());
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    return memo::NoteErrorFromEngine(db.handle(), rc);
}

// Runs a query whose columns are kColumns and then the rule; keeps the rows whose date reads.
NoteResult<std::vector<AgendaItem>> readItems(const NoteDb& db, const QByteArray& sql,
                                              const QStringList& texts = {}) {
    auto statement = prepare(db, sql);
    if (!statement)
        return statement.error();
    sqlite3_stmt* s = statement->get();
    for (int i = 0; i < texts.size(); ++i)
        bindText(s, i + 1, texts[i]);
    std::vector<AgendaItem> items;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        if (sqlite3_column_type(s, 0) == SQLITE_NULL || sqlite3_column_type(s, 1) == SQLITE_NULL)
            continue;
        const auto date = memo::ParseNoteDate(columnText(s, 1));
        if (!date)
            continue;
        AgendaItem item;
        item.id = sqlite3_column_int64(s, 0);
        item.date = date->day;
        item.time = date->time;
        item.title = columnText(s, 2);
        item.content = columnText(s, 3);
        item.remind = columnText(s, 4) == QStringLiteral("是");
        if (sqlite3_column_type(s, 5) != SQLITE_NULL)
            item.repeat = RepeatFromRuleText(columnText(s, 5));
        items.push_back(std::move(item));
    }
    if (rc != SQLITE_DONE)
        return memo::NoteErrorFromEngine(db.handle(), rc);
    return items;
}

// The memos dated in [from, to] (whatever their time of day) and every repeating memo.
// `hasRepeat` tells whether the file has the rule table yet.
NoteResult<std::vector<AgendaItem>> readCandidates(const NoteDb& db, bool hasRepeat,
                                                   const QDate& from, const QDate& to) {
    // Stored dates are "yyyy-mm-dd" or "yyyy-mm-dd hh:mm:ss", so one range of the date index
    // holds every memo of the span.
    const QStringList bounds{memo::DayText(from), memo::DayText(to) + QLatin1Char('~')};
    QByteArray sql = QByteArrayLiteral("SELECT ") + kColumns;
    if (hasRepeat) {
        sql += ", r.rule FROM beiwang b LEFT JOIN memo_repeat r ON r.id = b.id"
               " WHERE b.sdate >= ?1 AND b.sdate < ?2"
               " UNION SELECT ";
        sql += kColumns;
        sql += ", r.rule FROM memo_repeat r JOIN beiwang b ON b.id = r.id";
    } else {
        sql += ", NULL FROM beiwang b WHERE b.sdate >= ?1 AND b.sdate < ?2";
    }
    return readItems(db, sql, bounds);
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

// What every write does first, inside its transaction: the rule table exists, and no row of a
// memo that is gone stays behind (neither a rule nor a remembered reminder).
NoteResult<void> prepareWrite(const NoteDb& db) {
    if (auto done = exec(db, "CREATE TABLE IF NOT EXISTS memo_repeat ("
                             " id INTEGER PRIMARY KEY, rule TEXT NOT NULL);"
                             "DELETE FROM memo_repeat WHERE id NOT IN (SELECT id FROM beiwang)");
        !done)
        return done;
    auto reminded = tableExists(db, "memo_reminded");
    if (!reminded)
        return reminded.error();
    if (*reminded)
        return exec(db, "DELETE FROM memo_reminded WHERE id NOT IN (SELECT id FROM beiwang)");
    return {};
}

NoteResult<void> writeRule(const NoteDb& db, qint64 id, Repeat repeat) {
    const bool none = repeat == Repeat::None;
    auto statement = prepare(db, none ? "DELETE FROM memo_repeat WHERE id = ?1"
                                      : "INSERT OR REPLACE INTO memo_repeat (id, rule)"
                                        " VALUES (?1, ?2)");
    if (!statement)
        return statement.error();
    sqlite3_bind_int64(statement->get(), 1, id);
    if (!none)
        bindText(statement->get(), 2, RepeatRuleText(repeat));
    if (const int rc = sqlite3_step(statement->get()); rc != SQLITE_DONE)
        return memo::NoteErrorFromEngine(db.handle(), rc);
    return {};
}

// Binds the four written columns of beiwang to ?1 ... ?4.
void bindColumns(sqlite3_stmt* s, const AgendaItem& item) {
    memo::NoteDate date{item.date, std::nullopt};
    if (item.time && *item.time != QTime(0, 0))
        date.time = QTime(item.time->hour(), item.time->minute(), item.time->second());
    bindText(s, 1, memo::StoredNoteDate(date));
    bindText(s, 2, item.title);
    bindText(s, 3, item.content);
    bindText(s, 4, item.remind ? QStringLiteral("是") : QStringLiteral("否"));
}

NoteError invalidDate(const AgendaItem& item) {
    return NoteError{NoteErrorKind::Date,
                     QStringLiteral("not a date: \"%1\"").arg(item.date.toString(Qt::ISODate))};
}

// Runs `write` inside one immediate transaction: all of it is kept, or none.
template <typename T, typename Write>
NoteResult<T> inTransaction(const QString& path, Write write) {
    auto db = memo::OpenNoteDb(path);
    if (!db)
        return db.error();
    if (auto begun = exec(*db, "BEGIN IMMEDIATE"); !begun)
        return begun.error();
    NoteResult<T> result = [&]() -> NoteResult<T> {
        if (auto ready = prepareWrite(*db); !ready)
            return ready.error();
        return write(*db);
    }();
    if (result) {
        if (auto committed = exec(*db, "COMMIT"); !committed) {
            sqlite3_exec(db->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
            return committed.error();
        }
    } else {
        sqlite3_exec(db->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return result;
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
    auto db = memo::OpenNoteDb(path);
    if (!db)
        return db.error();
    auto hasRepeat = tableExists(*db, "memo_repeat");
    if (!hasRepeat)
        return hasRepeat.error();
    QByteArray sql = QByteArrayLiteral("SELECT ") + kColumns;
    sql += *hasRepeat ? ", r.rule FROM beiwang b LEFT JOIN memo_repeat r ON r.id = b.id"
                      : ", NULL FROM beiwang b";
    sql += " ORDER BY b.id";
    return readItems(*db, sql);
}

NoteResult<AgendaItem> ReadAgendaItem(const QString& path, qint64 id) {
    auto db = memo::OpenNoteDb(path);
    if (!db)
        return db.error();
    auto hasRepeat = tableExists(*db, "memo_repeat");
    if (!hasRepeat)
        return hasRepeat.error();
    QByteArray sql = QByteArrayLiteral("SELECT ") + kColumns;
    sql += *hasRepeat ? ", r.rule FROM beiwang b LEFT JOIN memo_repeat r ON r.id = b.id"
                      : ", NULL FROM beiwang b";
    sql += " WHERE b.id = ?1";
    auto items = readItems(*db, sql, {QString::number(id)});
    if (!items)
        return items.error();
    if (items->empty())
        return NoteError{NoteErrorKind::NoSuchRow, QStringLiteral("no memo with id %1").arg(id)};
    return std::move(items->front());
}

NoteResult<qint64> AppendAgendaItem(const QString& path, const AgendaItem& item) {
    if (!item.date.isValid())
        return invalidDate(item);
    return inTransaction<qint64>(path, [&](const NoteDb& db) -> NoteResult<qint64> {
        auto insert = prepare(db, "INSERT INTO beiwang (sdate, stitle, scontent, stip)"
                                  " VALUES (?1, ?2, ?3, ?4)");
        if (!insert)
            return insert.error();
        bindColumns(insert->get(), item);
        if (const int rc = sqlite3_step(insert->get()); rc != SQLITE_DONE)
            return memo::NoteErrorFromEngine(db.handle(), rc);
        const qint64 id = sqlite3_last_insert_rowid(db.handle());
        if (auto ruled = writeRule(db, id, item.repeat); !ruled)
            return ruled.error();
        return id;
    });
}

NoteResult<void> UpdateAgendaItem(const QString& path, const AgendaItem& item) {
    if (!item.date.isValid())
        return invalidDate(item);
    return inTransaction<void>(path, [&](const NoteDb& db) -> NoteResult<void> {
        auto update = prepare(db, "UPDATE beiwang SET sdate = ?1, stitle = ?2, scontent = ?3,"
                                  " stip = ?4 WHERE id = ?5");
        if (!update)
            return update.error();
        bindColumns(update->get(), item);
        sqlite3_bind_int64(update->get(), 5, item.id);
        if (const int rc = sqlite3_step(update->get()); rc != SQLITE_DONE)
            return memo::NoteErrorFromEngine(db.handle(), rc);
        if (sqlite3_changes(db.handle()) == 0)
            return NoteError{NoteErrorKind::NoSuchRow,
                             QStringLiteral("no memo with id %1").arg(item.id)};
        return writeRule(db, item.id, item.repeat);
    });
}

NoteResult<std::vector<AgendaOccurrence>> ReadAgendaBetween(const QString& path, const QDate& from,
                                                            const QDate& to) {
    std::vector<AgendaOccurrence> found;
    if (!from.isValid() || !to.isValid() || from > to)
        return found;
    auto db = memo::OpenNoteDb(path);
    if (!db)
        return db.error();
    auto hasRepeat = tableExists(*db, "memo_repeat");
    if (!hasRepeat)
        return hasRepeat.error();
    auto items = readCandidates(*db, *hasRepeat, from, to);
    if (!items)
        return items.error();
    // A screen's span is indexed once; a long span goes year by year per memo instead.
    constexpr qint64 kIndexedDays = 400;
    std::optional<OccurrenceIndex> index;
    if (from.daysTo(to) <= kIndexedDays)
        index.emplace(from, to);
    for (AgendaItem& item : *items) {
        const std::vector<QDate> days = index ? index->Dates(item) : Occurrences(item, from, to);
        for (const QDate& day : days)
            found.push_back({day, item});
    }
    std::sort(found.begin(), found.end(), earlier);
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
    auto items = ReadAgendaOn(path, day);
    if (!items)
        return items.error();
    return static_cast<int>(items->size());
}

NoteResult<std::vector<qint64>> AppendAgendaItems(const QString& path,
                                                  const std::vector<AgendaItem>& items) {
    for (const AgendaItem& item : items) {
        if (!item.date.isValid())
            return invalidDate(item);
    }
    return inTransaction<std::vector<qint64>>(
        path, [&](const NoteDb& db) -> NoteResult<std::vector<qint64>> {
            auto insert = prepare(db, "INSERT INTO beiwang (sdate, stitle, scontent, stip)"
                                      " VALUES (?1, ?2, ?3, ?4)");
            if (!insert)
                return insert.error();
            std::vector<qint64> ids;
            ids.reserve(items.size());
            for (const AgendaItem& item : items) {
                sqlite3_reset(insert->get());
                bindColumns(insert->get(), item);
                if (const int rc = sqlite3_step(insert->get()); rc != SQLITE_DONE)
                    return memo::NoteErrorFromEngine(db.handle(), rc);
                ids.push_back(sqlite3_last_insert_rowid(db.handle()));
                if (auto ruled = writeRule(db, ids.back(), item.repeat); !ruled)
                    return ruled.error();
            }
            return ids;
        });
}

} // namespace vantor::agenda
