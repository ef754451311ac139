#include "notebackup.h"

#include "notecheck.h"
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
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(target.toUtf8().constData(), &raw,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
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
        folder.remove(copies.at(i));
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
    QFile::remove(temporary);
    const auto copied = copyInto(source->handle(), temporary);
    if (!copied) {
        QFile::remove(temporary);
        return copied.error();
    }
    if (!QFile::rename(temporary, target)) {
        QFile::remove(temporary);
        if (QFileInfo::exists(target))
            return false; // another copy of the program made it meanwhile
        return NoteError{NoteErrorKind::Storage,
                         QStringLiteral("cannot name the copy %1").arg(target)};
    }
    keepNewest(path);
    return true;
}

void BackUpBeforeWriting(const QString& path) {
    static QHash<QString, QDate> backedUp;
    const QDate today = QDate::currentDate();
    if (backedUp.value(path) == today || IsNoteDbDamaged(path))
        return;
    const auto copied = BackUpNoteDb(path, today);
    if (!copied) {
        qWarning().noquote() << "note.db backup:" << copied.error().detail;
        return;
    }
    backedUp.insert(path, today);
}

} // namespace vantor::memo
