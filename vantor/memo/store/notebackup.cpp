#include "notebackup.h"

#include "notecheck.h"
#include "notefs.h"
#include "notekey.h"
#include "notesalvage.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace vantor::memo {

namespace {

NoteError failed(sqlite3* db, int rc) {
    return NoteErrorFrom(db, rc);
}

// Copies the open, keyed `source` into a new keyed file at `target`.
NoteResult<void> copyInto(sqlite3* source, const QString& target) {
    // Made private before the engine opens it: the engine keeps the mode of a file that exists
    // and gives the journal the same mode.
    if (!notefs::CreatePrivate(target))
        return NoteError{NoteErrorKind::Storage, QStringLiteral("cannot create %1").arg(target)};
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(target.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    NoteDb copy(raw);
    if (rc != SQLITE_OK)
        return NoteError{NoteErrorKind::Open, QString::fromUtf8(sqlite3_errstr(rc))};
    // The same raw key on both sides: the pages travel decrypted and are encrypted again with
    // the same key, and the reserved bytes per page agree, which the engine requires.
    if ((rc = ApplyNoteKey(raw)) != SQLITE_OK)
        return failed(raw, rc);
    sqlite3_backup* backup = sqlite3_backup_init(raw, "main", source, "main");
    if (!backup)
        return failed(raw, sqlite3_errcode(raw));
    // One step copies every page under one read lock; a writer of another program holds the
    // file for milliseconds, so a locked file is tried again for a while.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kNoteBusyTimeoutMs);
    do {
        rc = sqlite3_backup_step(backup, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < deadline);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        return failed(raw, rc);
    if ((rc = sqlite3_errcode(raw)) != SQLITE_OK)
        return failed(raw, rc);
    return {};
}

void keepNewest(const QString& path) {
    const QFileInfo file(path);
    QDir folder = file.absoluteDir();
    static const QRegularExpression dated(QStringLiteral("\\.bak-[0-9]{8}$"));
    QStringList copies;
    for (const QString& name : folder.entryList({file.fileName() + QStringLiteral(".bak-*")},
                                                QDir::Files, QDir::Name | QDir::Reversed)) {
        if (name.size() == file.fileName().size() + 13 && dated.match(name).hasMatch())
            copies << name;
    }
    for (qsizetype i = kKeptNoteBackups; i < copies.size(); ++i)
        notefs::Remove(folder.filePath(copies.at(i)));
}

// The daily copies of `path`, newest first, with their days.
QList<std::pair<QString, QDate>> dailyCopies(const QString& path) {
    const QFileInfo file(path);
    const QDir folder = file.absoluteDir();
    static const QRegularExpression dated(QStringLiteral("\\.bak-([0-9]{8})$"));
    QList<std::pair<QString, QDate>> copies;
    for (const QString& name : folder.entryList({file.fileName() + QStringLiteral(".bak-*")},
                                                QDir::Files, QDir::Name | QDir::Reversed)) {
        const auto match = dated.match(name);
        if (name.size() != file.fileName().size() + 13 || !match.hasMatch())
            continue;
        const QDate day = QDate::fromString(match.captured(1), QStringLiteral("yyyyMMdd"));
        if (day.isValid())
            copies.append({folder.filePath(name), day});
    }
    return copies;
}

} // namespace

QString NoteBackupPath(const QString& path, const QDate& day) {
    return path + QStringLiteral(".bak-") + day.toString(QStringLiteral("yyyyMMdd"));
}

NoteResult<bool> BackUpNoteDb(const QString& path, const QDate& day) {
    const QString target = NoteBackupPath(path, day);
    if (QFileInfo::exists(target))
        return false;
    auto source = OpenNoteDb(path);
    if (!source)
        return source.error();
    // Built under another name and moved into place whole: a half-made copy never carries the
    // day's name.
    const QString temporary =
        target + QStringLiteral(".new-%1").arg(QCoreApplication::applicationPid());
    const QString journal = temporary + QStringLiteral("-journal");
    notefs::Remove(temporary);
    notefs::Remove(journal);
    const auto copied = copyInto(source->handle(), temporary);
    if (!copied || !notefs::SyncFile(temporary)) {
        notefs::Remove(temporary);
        notefs::Remove(journal);
        if (!copied)
            return copied.error();
        return NoteError{NoteErrorKind::Storage, QStringLiteral("cannot sync %1").arg(temporary)};
    }
    if (!notefs::RenameNoReplace(temporary, target)) {
        notefs::Remove(temporary);
        if (QFileInfo::exists(target))
            return false; // another copy of the program made it meanwhile
        return NoteError{NoteErrorKind::Storage,
                         QStringLiteral("cannot name the copy %1").arg(target)};
    }
    notefs::SyncFolder(QFileInfo(target).absolutePath());
    keepNewest(path);
    return true;
}

std::optional<int> CountMemosInSoundFile(const QString& path) {
    const auto check = CheckNoteDb(path);
    if (!check || check->has_value())
        return std::nullopt;
    auto db = OpenNoteDb(path);
    if (!db)
        return std::nullopt;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db->handle(), "SELECT count(*) FROM beiwang", -1, &raw, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(raw);
        return std::nullopt;
    }
    std::optional<int> memos;
    if (sqlite3_step(raw) == SQLITE_ROW)
        memos = sqlite3_column_int(raw, 0);
    sqlite3_finalize(raw);
    return memos;
}

std::optional<NoteBackup> NewestReadableBackup(const QString& path) {
    for (const auto& [copy, day] : dailyCopies(path)) {
        if (const std::optional<int> memos = CountMemosInSoundFile(copy))
            return NoteBackup{copy, day, *memos};
    }
    return std::nullopt;
}

void BackUpBeforeWriting(const QString& path) {
    static QHash<QString, QDate> backedUp;
    const QDate today = QDate::currentDate();
    if (backedUp.value(path) == today || IsNoteDbDamaged(path))
        return;
    // Tried once a day, failed or not: a copy that fails (a full disk, a folder that cannot be
    // written) would otherwise cost every write of the day another whole copy.
    backedUp.insert(path, today);
    const auto copied = BackUpNoteDb(path, today);
    if (!copied)
        qWarning().noquote() << "note.db backup:" << copied.error().detail;
}

} // namespace vantor::memo
