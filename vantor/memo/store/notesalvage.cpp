#include "notesalvage.h"

#include "notekey.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

namespace vantor::memo {

namespace {

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using RawStatement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

RawStatement prepare(sqlite3* db, const QString& sql, int* rc) {
    sqlite3_stmt* raw = nullptr;
    *rc = sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &raw, nullptr);
    return RawStatement(raw);
}

NoteError failure(sqlite3* db, int rc) {
    return NoteErrorFrom(db, rc);
}

enum class Probe { Row, End, Broken };

} // namespace

QString QuoteIdentifier(const QString& name) {
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

NoteResult<NoteDb> OpenForSalvage(const QString& path, bool keyed) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    NoteDb db(raw, path);
    if (rc != SQLITE_OK)
        return NoteError{NoteErrorKind::Open, QString::fromUtf8(sqlite3_errstr(rc)), path};
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, kNoteBusyTimeoutMs);
    if (keyed) {
        if (const int keyRc = ApplyNoteKey(raw); keyRc != SQLITE_OK)
            return NoteError{NoteErrorKind::Key, QString::fromUtf8(sqlite3_errstr(keyRc)), path};
    }
    // Lets the engine read the schema of a file cut short, and carry on past schema entries it
    // cannot parse. The connection is read-only, so nothing is ever written through it.
    sqlite3_exec(raw, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr);
    return db;
}

NoteResult<int> SalvageRows(sqlite3* db, const QString& table, const QString& columns,
                            const std::function<void(sqlite3_stmt*)>& row) {
    const QString scanSql =
        QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid >= ?1 ORDER BY rowid")
            .arg(columns, QuoteIdentifier(table));
    int rc = SQLITE_OK;
    RawStatement scan = prepare(db, scanSql, &rc);
    if (rc != SQLITE_OK) {
        // A table without rowids is read straight through, up to the first damage.
        RawStatement plain = prepare(
            db, QStringLiteral("SELECT NULL, %1 FROM %2").arg(columns, QuoteIdentifier(table)),
            &rc);
        if (rc != SQLITE_OK)
            return failure(db, rc);
        int count = 0;
        while (sqlite3_step(plain.get()) == SQLITE_ROW) {
            row(plain.get());
            ++count;
        }
        return count;
    }
    RawStatement probe = prepare(db, scanSql + QStringLiteral(" LIMIT 1"), &rc);
    if (rc != SQLITE_OK)
        return failure(db, rc);

    // Whether the first row at or after `from` can be read in full. Each probe is a statement
    // of its own: after a damaged page the engine fails every read until the statement ends.
    auto probeFrom = [&](qint64 from) {
        sqlite3_reset(probe.get());
        sqlite3_bind_int64(probe.get(), 1, from);
        const int step = sqlite3_step(probe.get());
        if (step == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(probe.get()); ++c)
                sqlite3_column_value(probe.get(), c);
        }
        const int done = step == SQLITE_ROW ? sqlite3_step(probe.get()) : step;
        sqlite3_reset(probe.get());
        if (step == SQLITE_DONE)
            return Probe::End;
        return step == SQLITE_ROW && (done == SQLITE_DONE || done == SQLITE_ROW) ? Probe::Row
                                                                                 : Probe::Broken;
    };

    int count = 0;
    qint64 from = std::numeric_limits<qint64>::min();
    for (;;) {
        sqlite3_reset(scan.get());
        sqlite3_bind_int64(scan.get(), 1, from);
        std::optional<qint64> last;
        while ((rc = sqlite3_step(scan.get())) == SQLITE_ROW) {
            last = sqlite3_column_int64(scan.get(), 0);
            row(scan.get());
            ++count;
        }
        sqlite3_reset(scan.get());
        if (rc == SQLITE_DONE)
            break;
        // The first rowid that could not be read: look for the next place that can, first in
        // growing strides, then narrowing down to the first readable rowid after the damage.
        const qint64 broken = last ? *last + 1 : from;
        if (broken == std::numeric_limits<qint64>::max())
            break;
        constexpr qint64 kLast = std::numeric_limits<qint64>::max();
        __int128 stride = 1;
        std::optional<qint64> readable;
        for (;;) {
            const qint64 candidate = qint64(std::min<__int128>(__int128(broken) + stride, kLast));
            if (probeFrom(candidate) != Probe::Broken) {
                readable = candidate;
                break;
            }
            if (candidate == kLast)
                break;
            stride *= 2;
        }
        if (!readable)
            break;
        qint64 low = broken;     // fails
        qint64 high = *readable; // reads (or lies past the last row)
        while (high - low > 1) {
            const qint64 middle = low + (high - low) / 2;
            if (probeFrom(middle) != Probe::Broken)
                high = middle;
            else
                low = middle;
        }
        if (probeFrom(high) == Probe::End)
            break;
        from = high;
    }
    return count;
}

} // namespace vantor::memo
