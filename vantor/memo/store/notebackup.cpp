#include "notebackup.h"

#include "notecheck.h"
#include "notefs.h"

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

// Copies the open, keyed `source` into a new keyed file at `target`.
NoteResult<void> copyInto(const NoteDb& source, const QString& target) {
    // Made private before the engine opens it: the engine keeps the mode of a file that exists
    // and gives the journal the same mode.
    if (!notefs::CreatePrivate(target))
        return NoteError{NoteErrorKind::Storage, QStringLiteral("cannot create %1").arg(target),
                         target};
    // The same raw key on both sides: the pages travel decrypted and are encrypted again with
    // the same key, and the reserved bytes per page agree, which the engine requires.
    auto copy = OpenNoteDb(target);
    if (!copy)
        return copy.error();
    sqlite3_backup* backup = sqlite3_backup_init(copy->handle(), "main", source.handle(), "main");
    if (!backup)
        return copy->fail(sqlite3_errcode(copy->handle()));
    // One step copies every page under one read lock; a writer of another program holds the
    // file for milliseconds, so a locked file is tried again for a while.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kNoteBusyTimeoutMs);
    int rc = SQLITE_OK;
    do {
        rc = sqlite3_backup_step(backup, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < deadline);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        return copy->fail(rc);
    if ((rc = sqlite3_errcode(copy->handle())) != SQLITE_OK)
        return copy->fail(rc);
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
    const auto copied = copyInto(*source, temporary);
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
    auto count = Prepare(*db, "SELECT count(*) FROM beiwang");
    if (!count)
        return std::nullopt;
    const auto row = count->step();
    if (!row || !*row)
        return std::nullopt;
    const std::optional<qint64> memos = count->integer(0);
    if (!memos)
        return std::nullopt;
    return int(*memos);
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
