#include "noterepair.h"

#include "notecheck.h"
#include "notecreate.h"
#include "notefs.h"
#include "notesalvage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace vantor::memo {

namespace {

// A column of a salvaged row as text (empty for NULL).
QString text(sqlite3_stmt* row, int column) {
    return NoteRow(row).text(column).value_or(QString());
}

// One entry of the damaged file's schema.
struct SchemaEntry {
    QString type;
    QString name;
    QString table;
    QString sql;
};

// The schema as far as it can be read; empty when the file does not open with this key.
std::vector<SchemaEntry> readSchema(const NoteDb& db) {
    std::vector<SchemaEntry> entries;
    const auto read =
        SalvageRows(db.handle(), QStringLiteral("sqlite_master"),
                    QStringLiteral("type, name, tbl_name, sql"), [&](sqlite3_stmt* s) {
                        entries.push_back({text(s, 1), text(s, 2), text(s, 3), text(s, 4)});
                    });
    if (!read)
        entries.clear();
    return entries;
}

QStringList columnsOf(const NoteDb& db, const QString& table) {
    QStringList columns;
    auto info =
        Prepare(db, QStringLiteral("PRAGMA table_info(%1)").arg(QuoteIdentifier(table)).toUtf8());
    if (!info)
        return columns;
    for (auto row = info->step(); row && *row; row = info->step())
        columns << info->text(1).value_or(QString());
    return columns;
}

// Runs one statement built at run time.
bool exec(const NoteDb& db, const QString& sql) {
    return db.exec(sql.toUtf8().constData()).ok();
}

// Binds the values of a salvaged row (columns 1..count, column 0 is the rowid) to the
// parameters 1..count of `into` as they are: integers, reals, text and blobs keep their type.
void bindRow(Statement& into, sqlite3_stmt* row, int count) {
    for (int i = 1; i <= count; ++i)
        sqlite3_bind_value(into.handle(), i, sqlite3_column_value(row, i));
}

// Copies the readable rows of one table; returns how many arrived. The table is made in the new
// file from the damaged file's own definition when the new file lacks it.
int copyTable(const NoteDb& from, const NoteDb& into, const SchemaEntry& table) {
    QStringList target = columnsOf(into, table.name);
    if (target.isEmpty()) {
        if (table.sql.isEmpty() || !exec(into, table.sql))
            return -1;
        target = columnsOf(into, table.name);
    }
    QStringList columns;
    const QStringList source = columnsOf(from, table.name);
    for (const QString& column : target) {
        if (source.contains(column))
            columns << QuoteIdentifier(column);
    }
    if (columns.isEmpty())
        return 0;
    QStringList places;
    for (qsizetype i = 1; i <= columns.size(); ++i)
        places << QStringLiteral("?%1").arg(i);
    auto insert =
        Prepare(into, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(QuoteIdentifier(table.name), columns.join(QLatin1Char(',')),
                               places.join(QLatin1Char(',')))
                          .toUtf8());
    if (!insert)
        return -1;
    int copied = 0;
    const auto read = SalvageRows(from.handle(), table.name, columns.join(QLatin1Char(',')),
                                  [&](sqlite3_stmt* row) {
                                      bindRow(*insert, row, int(columns.size()));
                                      if (insert->run())
                                          ++copied;
                                      insert->reset();
                                  });
    return read ? copied : -1;
}

// The damaged file's counters of given ids, so that ids of deleted memos are not handed out
// again.
void carrySequences(const NoteDb& from, const NoteDb& into) {
    auto add = Prepare(into, "INSERT INTO sqlite_sequence (name, seq) SELECT ?1, ?2"
                             " WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = ?1)");
    auto raise = Prepare(into, "UPDATE sqlite_sequence SET seq = ?2 WHERE name = ?1 AND seq < ?2");
    if (!add || !raise)
        return;
    (void)SalvageRows(from.handle(), QStringLiteral("sqlite_sequence"), QStringLiteral("name, seq"),
                      [&](sqlite3_stmt* row) {
                          for (Statement* s : {&*add, &*raise}) {
                              bindRow(*s, row, 2);
                              (void)s->run();
                              s->reset();
                          }
                      });
}

// The damaged file opened for reading what is left: keyed, or as a plain SQLite file when it
// does not open with our key; with the schema as far as it can be read.
struct Salvage {
    NoteResult<NoteDb> from = NoteError{NoteErrorKind::Open, QString()};
    std::vector<SchemaEntry> schema;
};

NoteResult<Salvage> openDamaged(const QString& path) {
    if (!QFileInfo::exists(path))
        return NoteError{NoteErrorKind::Open, QStringLiteral("%1 is missing").arg(path)};
    Salvage salvage;
    salvage.from = OpenForSalvage(path);
    if (!salvage.from)
        return salvage.from.error();
    salvage.schema = readSchema(*salvage.from);
    if (salvage.schema.empty()) {
        if (auto plain = OpenForSalvage(path, false)) {
            if (std::vector<SchemaEntry> plainSchema = readSchema(*plain); !plainSchema.empty()) {
                salvage.from = std::move(plain);
                salvage.schema = std::move(plainSchema);
            }
        }
    }
    return salvage;
}

// The name a repair or restore builds its new file under.
QString freshPath(const QString& path) {
    return path + QStringLiteral(".repair-%1").arg(QCoreApplication::applicationPid());
}

void removeWithJournal(const QString& file) {
    notefs::Remove(file);
    notefs::Remove(file + QStringLiteral("-journal"));
}

// Puts the complete, synced file `fresh` in place of `path`. The file that was there first gets a
// second name, "<path>.damaged-<stamp>" (its journal likewise), so that `path` always names a
// complete file: the old one until the single rename, the new one after it. Returns the damaged
// file's new name; on failure `fresh` is gone and `path` is as it was.
NoteResult<QString> putInPlace(const QString& path, const QString& fresh, const QDateTime& now) {
    const QString folder = QFileInfo(path).absolutePath();
    const QString stamp = now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString damaged = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2;
         QFileInfo::exists(damaged) || QFileInfo::exists(damaged + QStringLiteral("-journal")); ++n)
        damaged = path + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    const auto fail = [&](const QString& why) -> NoteResult<QString> {
        removeWithJournal(fresh);
        return NoteError{NoteErrorKind::Storage, why};
    };

    // The kept file is private like every file of the memo book (the link shares the mode).
    notefs::MakePrivate(path);
    if (!notefs::LinkOrCopy(path, damaged))
        return fail(QStringLiteral("cannot keep %1 as %2").arg(path, damaged));
    // A journal left by an interrupted write belongs to the damaged file, never to the new one.
    const QString journal = path + QStringLiteral("-journal");
    const bool hasJournal = QFileInfo::exists(journal);
    if (hasJournal && !notefs::LinkOrCopy(journal, damaged + QStringLiteral("-journal"))) {
        notefs::Remove(damaged);
        return fail(QStringLiteral("cannot keep the journal of %1").arg(path));
    }
    notefs::SyncFolder(folder);
    if (hasJournal && !notefs::Remove(journal)) {
        removeWithJournal(damaged);
        return fail(QStringLiteral("cannot move the journal of %1 aside").arg(path));
    }
    if (!notefs::Replace(fresh, path)) {
        if (hasJournal)
            notefs::LinkOrCopy(damaged + QStringLiteral("-journal"), journal);
        removeWithJournal(damaged);
        return fail(QStringLiteral("cannot put the new file in place"));
    }
    notefs::SyncFolder(folder);
    ForgetNoteDbCheck(path);
    return damaged;
}

// The process id in a temporary name "<prefix><pid>" or "<prefix><pid>-journal".
std::optional<qint64> pidOf(const QString& name, const QString& prefix) {
    if (!name.startsWith(prefix))
        return std::nullopt;
    QString rest = name.mid(prefix.size());
    if (rest.endsWith(QLatin1String("-journal")))
        rest.chop(8);
    bool ok = false;
    const qint64 pid = rest.toLongLong(&ok);
    if (!ok || rest.isEmpty() || !rest.front().isDigit())
        return std::nullopt;
    return pid;
}

// ".bak-<yyyyMMdd>.new-": the start of a daily copy's temporary name (after the file's name).
// Read by hand: this runs before the first paint, where a regular expression would load and
// compile the pattern engine for this alone.
constexpr qsizetype kDailyTemporaryPrefix = 18;
bool isDailyTemporary(const QString& suffix) {
    if (suffix.size() <= kDailyTemporaryPrefix || !suffix.startsWith(QLatin1String(".bak-")) ||
        suffix.mid(13, 5) != QLatin1String(".new-"))
        return false;
    for (qsizetype i = 5; i < 13; ++i) {
        if (suffix[i] < QLatin1Char('0') || suffix[i] > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool sameBytes(const QString& a, const QString& b) {
    QFile first(a);
    QFile second(b);
    if (first.size() != second.size() || !first.open(QIODevice::ReadOnly) ||
        !second.open(QIODevice::ReadOnly))
        return false;
    while (!first.atEnd()) {
        if (first.read(1 << 16) != second.read(1 << 16))
            return false;
    }
    return true;
}

} // namespace

NoteResult<NoteRepair> RepairNoteDb(const QString& path, const QDateTime& now) {
    auto salvage = openDamaged(path);
    if (!salvage)
        return salvage.error();
    auto& from = salvage->from;
    const std::vector<SchemaEntry>& schema = salvage->schema;

    const QString fresh = freshPath(path);
    removeWithJournal(fresh);
    QString problem;
    if (!CreateNoteDb(fresh, &problem)) {
        removeWithJournal(fresh);
        return NoteError{NoteErrorKind::Storage, problem};
    }

    NoteRepair repair;
    {
        auto into = OpenNoteDb(fresh);
        auto transaction = into ? Transaction::Begin(*into, Transaction::Mode::Immediate)
                                : NoteResult<Transaction>(into.error());
        if (!transaction) {
            into = NoteError{NoteErrorKind::Open, QString()}; // closes the new file
            removeWithJournal(fresh);
            return NoteError{NoteErrorKind::Storage, QStringLiteral("cannot write the new file")};
        }
        for (const SchemaEntry& entry : schema) {
            if (entry.type != QLatin1String("table") ||
                entry.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
                continue;
            const int copied = copyTable(*from, *into, entry);
            if (copied >= 0)
                repair.rows.insert(entry.name, copied);
        }
        carrySequences(*from, *into);
        // Indexes, views and triggers of our own tables; the memo table's index is there already.
        for (const SchemaEntry& entry : schema) {
            if (entry.type != QLatin1String("table") && !entry.sql.isEmpty() &&
                repair.rows.contains(entry.table))
                exec(*into, entry.sql);
        }
        if (auto version = Prepare(*from, "PRAGMA user_version"); version) {
            if (const auto row = version->step();
                row && *row && version->integer(0).value_or(0) > 1)
                exec(*into, QStringLiteral("PRAGMA user_version = %1").arg(*version->integer(0)));
        }
        if (!transaction->commit()) {
            into = NoteError{NoteErrorKind::Open, QString()}; // the commit ended the transaction
            removeWithJournal(fresh);
            return NoteError{NoteErrorKind::Storage, QStringLiteral("cannot finish the new file")};
        }
    }
    from = NoteError{NoteErrorKind::Open, QString()}; // closes the damaged file
    repair.memos = repair.rows.value(QStringLiteral("beiwang"));

    if (!notefs::SyncFile(fresh)) {
        removeWithJournal(fresh);
        return NoteError{NoteErrorKind::Storage, QStringLiteral("cannot sync the new file")};
    }
    auto damaged = putInPlace(path, fresh, now);
    if (!damaged)
        return damaged.error();
    repair.damagedPath = *damaged;
    return repair;
}

int CountRepairableMemos(const QString& path) {
    auto salvage = openDamaged(path);
    if (!salvage)
        return 0;
    const auto table =
        std::find_if(salvage->schema.begin(), salvage->schema.end(), [](const SchemaEntry& e) {
            return e.type == QLatin1String("table") && e.name == QLatin1String("beiwang");
        });
    if (table == salvage->schema.end())
        return 0;
    // The columns the repair copies: those of the delivered memo table the damaged one has.
    const QStringList source = columnsOf(*salvage->from, table->name);
    QStringList columns;
    for (const char* column : {"id", "sdate", "stitle", "scontent", "stip"}) {
        if (source.contains(QLatin1String(column)))
            columns << QuoteIdentifier(QLatin1String(column));
    }
    if (columns.isEmpty())
        return 0;
    const auto read = SalvageRows(salvage->from->handle(), table->name,
                                  columns.join(QLatin1Char(',')), [](sqlite3_stmt*) {});
    return read ? *read : 0;
}

NoteRescue PlanNoteRescue(const QString& path) {
    return NoteRescue{CountRepairableMemos(path), NewestReadableBackup(path)};
}

NoteResult<NoteRepair> RestoreNoteBackup(const QString& path, const QString& backup,
                                         const QDateTime& now) {
    if (!QFileInfo::exists(path))
        return NoteError{NoteErrorKind::Open, QStringLiteral("%1 is missing").arg(path)};
    const std::optional<int> memos = CountMemosInSoundFile(backup);
    if (!memos)
        return NoteError{NoteErrorKind::Storage,
                         QStringLiteral("the backup %1 does not read in full").arg(backup)};
    const QString fresh = freshPath(path);
    removeWithJournal(fresh);
    if (!notefs::CopyPrivate(backup, fresh)) {
        removeWithJournal(fresh);
        return NoteError{NoteErrorKind::Storage,
                         QStringLiteral("cannot copy %1 to %2").arg(backup, fresh)};
    }
    auto damaged = putInPlace(path, fresh, now);
    if (!damaged)
        return damaged.error();
    NoteRepair restored;
    restored.memos = *memos;
    restored.rows.insert(QStringLiteral("beiwang"), *memos);
    restored.damagedPath = *damaged;
    return restored;
}

void CleanUpNoteFolder(const QString& path) {
    const QFileInfo file(path);
    const QString name = file.fileName();
    QDir folder = file.absoluteDir();
    // Filtered by hand: a name filter would load the pattern engine before the first paint.
    QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.removeIf(
        [&](const QString& entry) { return !entry.startsWith(name + QLatin1Char('.')); });
    bool repairRunning = false;
    bool removed = false;
    for (const QString& entry : names) {
        const QString suffix = entry.mid(name.size());
        std::optional<qint64> pid = pidOf(suffix, QStringLiteral(".repair-"));
        const bool isRepair = bool(pid);
        if (!pid)
            pid = pidOf(suffix, QStringLiteral(".new-"));
        if (!pid && isDailyTemporary(suffix))
            pid = pidOf(suffix.mid(kDailyTemporaryPrefix), QString());
        if (!pid)
            continue;
        if (notefs::ProcessRuns(*pid)) {
            repairRunning = repairRunning || isRepair;
            continue;
        }
        notefs::Remove(folder.filePath(entry));
        removed = true;
    }

    // A repair or restore stopped between keeping the damaged file and the rename left the
    // damaged file under both names: undo it, so that the question comes again. While another
    // program is in the middle of a repair, its second name is left alone.
    const QString journal = path + QStringLiteral("-journal");
    for (const QString& entry : names) {
        if (repairRunning || !entry.startsWith(name + QStringLiteral(".damaged-")) ||
            entry.endsWith(QLatin1String("-journal")))
            continue;
        const QString kept = folder.filePath(entry);
        if (!QFileInfo::exists(kept) || !QFileInfo::exists(path) ||
            !(notefs::SameFile(kept, path) || sameBytes(kept, path)))
            continue;
        const QString keptJournal = kept + QStringLiteral("-journal");
        if (QFileInfo::exists(keptJournal) && !QFileInfo::exists(journal) &&
            !notefs::LinkOrCopy(keptJournal, journal))
            continue;
        notefs::Remove(keptJournal);
        notefs::Remove(kept);
        removed = true;
    }
    if (removed)
        notefs::SyncFolder(folder.absolutePath());
}

} // namespace vantor::memo
