#include "notecheck.h"

#include "notesalvage.h"

#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <sqlite3.h>

#include <mutex>

namespace vantor::memo {

namespace {

struct FileState {
    bool checked = false;
    bool damaged = false;
    bool told = false;
    QString detail;
};

struct Watch {
    std::mutex mutex;
    QHash<QString, FileState> files;
    NoteDamageListener listener;
};

Watch& watch() {
    static Watch w;
    return w;
}

QString key(const QString& path) {
    return QFileInfo(path).absoluteFilePath();
}

QString engineText(sqlite3* db, int rc) {
    return QStringLiteral("SQLite %1: %2").arg(rc).arg(QString::fromUtf8(sqlite3_errmsg(db)));
}

// Runs the check and records what it found; tells the listener of damage not told before.
void runCheck(const QString& path) {
    const auto found = CheckNoteDb(path);
    if (!found)
        return; // not checkable now (missing, locked): the next operation tries again
    NoteDamageListener listener;
    NoteDamage damage;
    {
        std::lock_guard lock(watch().mutex);
        FileState& state = watch().files[key(path)];
        state.checked = true;
        state.damaged = found->has_value();
        state.detail = state.damaged ? (*found)->detail : QString();
        if (state.damaged && !state.told && watch().listener) {
            state.told = true;
            listener = watch().listener;
            damage = **found;
        }
    }
    if (listener)
        listener(damage);
}

} // namespace

NoteResult<std::optional<NoteDamage>> CheckNoteDb(const QString& path) {
    auto db = OpenNoteDb(path);
    if (!db)
        return db.error();
    sqlite3* handle = db->handle();
    const auto damaged = [&](const QString& detail) {
        return std::optional<NoteDamage>(NoteDamage{path, detail});
    };

    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(handle, "PRAGMA quick_check", -1, &check, nullptr);
    QStringList problems;
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(check)) == SQLITE_ROW) {
            const QString line =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
            if (line != QLatin1String("ok") && problems.size() < 5)
                problems << line;
        }
    }
    const QString failure = rc == SQLITE_DONE ? QString() : engineText(handle, rc);
    sqlite3_finalize(check);
    if (!problems.isEmpty())
        return damaged(problems.join(QLatin1Char('\n')));
    if (rc != SQLITE_DONE) {
        if (IsDamageCode(rc))
            return damaged(failure);
        const int primary = rc & 0xff;
        return NoteError{primary == SQLITE_BUSY || primary == SQLITE_LOCKED
                             ? NoteErrorKind::Busy
                             : NoteErrorKind::Storage,
                         failure};
    }

    // Every page is sound; a file without the memo table (an empty file is one) has lost it.
    sqlite3_stmt* table = nullptr;
    rc = sqlite3_prepare_v2(handle,
                            "SELECT count(*) FROM sqlite_master"
                            " WHERE type = 'table' AND name = 'beiwang'",
                            -1, &table, nullptr);
    const bool present =
        rc == SQLITE_OK && sqlite3_step(table) == SQLITE_ROW && sqlite3_column_int(table, 0) == 1;
    sqlite3_finalize(table);
    if (!present)
        return damaged(QStringLiteral("no memo table"));
    return std::optional<NoteDamage>();
}

void SetNoteDamageListener(NoteDamageListener listener) {
    std::lock_guard lock(watch().mutex);
    watch().listener = std::move(listener);
}

bool IsNoteDbDamaged(const QString& path) {
    std::lock_guard lock(watch().mutex);
    const auto it = watch().files.constFind(key(path));
    return it != watch().files.constEnd() && it->damaged;
}

void ForgetNoteDbCheck(const QString& path) {
    std::lock_guard lock(watch().mutex);
    watch().files.remove(key(path));
}

void CheckNoteDbOnce(const QString& path) {
    NoteDamageListener listener;
    NoteDamage damage{path, QString()};
    {
        std::lock_guard lock(watch().mutex);
        const auto it = watch().files.find(key(path));
        if (it != watch().files.end() && it->checked) {
            // Damage found before anyone listened is told to the first listener.
            if (!it->damaged || it->told || !watch().listener)
                return;
            it->told = true;
            listener = watch().listener;
            damage.detail = it->detail;
        }
    }
    if (listener)
        listener(damage);
    else
        runCheck(path);
}

void CheckNoteDbAfterFailure(const QString& path, int rc) {
    if (IsDamageCode(rc))
        runCheck(path);
}

} // namespace vantor::memo
