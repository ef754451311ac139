#include "noteuid.h"

#include "notebackup.h"

#include <QUuid>

#include <vector>

namespace vantor::memo {

namespace {

// The namespace of the derived UIDs (itself a random UUID, fixed for good).
const QUuid kDerivedNamespace(QStringLiteral("{3f6c1b52-8e0d-4c7a-9a41-5d2e7b90c6f3}"));

// The memo's derived UID from a row of "id, sdate, stitle, scontent".
QString derivedFromRow(const NoteRow& row) {
    const auto date = ParseNoteDate(row.text(1).value_or(QString()));
    return DerivedNoteUid(row.integer(0).value_or(0), date.value_or(NoteDate{}),
                          row.text(2).value_or(QString()), row.text(3).value_or(QString()));
}

NoteResult<void> bindAndRun(Statement& s, qint64 id, const QString& uid) {
    if (auto bound = s.bind(1, id); !bound)
        return bound;
    if (auto bound = s.bind(2, uid); !bound)
        return bound;
    return s.run();
}

} // namespace

QString NewNoteUid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString DerivedNoteUid(qint64 id, const NoteDate& date, const QString& title,
                       const QString& content) {
    // Each part with its length first, so that no two memos give the same bytes.
    QByteArray name;
    for (const QString& part :
         {QString::number(id), date.day.isValid() ? StoredNoteDate(date) : QString(), title,
          content}) {
        const QByteArray utf8 = part.toUtf8();
        name += QByteArray::number(utf8.size()) + ':' + utf8;
    }
    return QUuid::createUuidV5(kDerivedNamespace, name).toString(QUuid::WithoutBraces);
}

NoteResult<void> EnsureNoteUidTable(const NoteDb& db) {
    return db.exec("CREATE TABLE IF NOT EXISTS memo_uid ("
                   " id INTEGER PRIMARY KEY, uid TEXT NOT NULL UNIQUE)");
}

NoteResult<void> SetNoteUid(const NoteDb& db, qint64 id, const QString& uid) {
    auto orphan = Prepare(db, "DELETE FROM memo_uid WHERE uid = ?2 AND id <> ?1 AND NOT EXISTS"
                              " (SELECT 1 FROM beiwang WHERE beiwang.id = memo_uid.id)");
    if (!orphan)
        return orphan.error();
    if (auto dropped = bindAndRun(*orphan, id, uid); !dropped)
        return dropped;
    // Not INSERT OR REPLACE: that would take the UID from another memo that has it.
    auto update = Prepare(db, "UPDATE memo_uid SET uid = ?2 WHERE id = ?1");
    if (!update)
        return update.error();
    if (auto updated = bindAndRun(*update, id, uid); !updated)
        return updated;
    if (db.changes() > 0)
        return {};
    auto insert = Prepare(db, "INSERT INTO memo_uid (id, uid) VALUES (?1, ?2)");
    if (!insert)
        return insert.error();
    return bindAndRun(*insert, id, uid);
}

NoteResult<void> KeepNoteUid(const NoteDb& db, qint64 id) {
    auto row = Prepare(db, "SELECT b.id, b.sdate, b.stitle, b.scontent FROM beiwang b"
                           " WHERE b.id = ?1 AND NOT EXISTS"
                           " (SELECT 1 FROM memo_uid u WHERE u.id = b.id)");
    if (!row)
        return row.error();
    if (auto bound = row->bind(1, id); !bound)
        return bound;
    auto found = row->step();
    if (!found)
        return found.error();
    if (!*found)
        return {}; // it has one, or it is not there
    auto keep = Prepare(db, "INSERT INTO memo_uid (id, uid) VALUES (?1, ?2)");
    if (!keep)
        return keep.error();
    return bindAndRun(*keep, id, derivedFromRow(*row));
}

NoteResult<void> DropNoteUid(const NoteDb& db, qint64 id) {
    auto has = HasTable(db, QStringLiteral("memo_uid"));
    if (!has)
        return has.error();
    if (!*has)
        return {};
    auto drop = Prepare(db, "DELETE FROM memo_uid WHERE id = ?1");
    if (!drop)
        return drop.error();
    if (auto bound = drop->bind(1, id); !bound)
        return bound;
    return drop->run();
}

NoteResult<int> AssignNoteUids(const QString& path) {
    auto db = OpenNoteBook(path, NoteAccess::Write);
    if (!db)
        return db.error();
    BackUpBeforeWriting(path);
    auto transaction = Transaction::Begin(*db, Transaction::Mode::Immediate);
    if (!transaction)
        return transaction.error();
    auto has = HasTable(*db, QStringLiteral("memo_uid"));
    if (!has)
        return has.error();
    // The ids first (the engine reads them from the date index, far smaller than the memos),
    // and only the memos that lack a UID in full.
    auto missing = Prepare(*db, *has ? "SELECT id FROM beiwang"
                                       " WHERE id NOT IN (SELECT id FROM memo_uid)"
                                     : "SELECT id FROM beiwang");
    if (!missing)
        return missing.error();
    std::vector<qint64> ids;
    for (;;) {
        auto row = missing->step();
        if (!row)
            return row.error();
        if (!*row)
            break;
        if (const auto id = missing->integer(0))
            ids.push_back(*id);
    }
    auto memo = Prepare(*db, "SELECT id, sdate, stitle, scontent FROM beiwang WHERE id = ?1");
    if (!memo)
        return memo.error();
    std::vector<std::pair<qint64, QString>> uids;
    for (const qint64 id : ids) {
        memo->reset();
        if (auto bound = memo->bind(1, id); !bound)
            return bound.error();
        auto row = memo->step();
        if (!row)
            return row.error();
        if (*row)
            uids.emplace_back(id, derivedFromRow(*memo));
    }
    if (uids.empty())
        return 0; // rolled back: nothing was changed
    if (auto made = EnsureNoteUidTable(*db); !made)
        return made.error();
    // A UID already taken (a copy of a memo, or a row left behind) leaves the memo without one:
    // the readers derive it again.
    auto keep = Prepare(*db, "INSERT OR IGNORE INTO memo_uid (id, uid) VALUES (?1, ?2)");
    if (!keep)
        return keep.error();
    for (const auto& [id, uid] : uids) {
        keep->reset();
        if (auto kept = bindAndRun(*keep, id, uid); !kept)
            return kept.error();
    }
    if (auto committed = transaction->commit(); !committed)
        return committed.error();
    return static_cast<int>(uids.size());
}

} // namespace vantor::memo
