#include "notecheck.h"

#include <QFileInfo>
#include <QHash>
#include <QStringList>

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
    const auto damaged = [&](const QString& detail) {
        return std::optional<NoteDamage>(NoteDamage{path, detail});
    };
    // The error of a check that could not run; damage when the engine's words say so.
    const auto failed = [&](const NoteError& error) -> NoteResult<std::optional<NoteDamage>> {
        if (IsDamageCode(error.code))
            return damaged(error.detail);
        if (error.kind == NoteErrorKind::Busy)
            return error;
        return NoteError{NoteErrorKind::Storage, error.detail, path, error.code};
    };

    QStringList problems;
    {
        auto check = Prepare(*db, "PRAGMA quick_check");
        if (!check)
            return failed(check.error());
        for (;;) {
            auto row = check->step();
            if (!row)
                return problems.isEmpty() ? failed(row.error())
                                          : damaged(problems.join(QLatin1Char('\n')));
            if (!*row)
                break;
            const QString line = check->text(0).value_or(QString());
            if (line != QLatin1String("ok") && problems.size() < 5)
                problems << line;
        }
    }
    if (!problems.isEmpty())
        return damaged(problems.join(QLatin1Char('\n')));

    // Every page is sound; a file without the memo table (an empty file is one) has lost it.
    const auto present = HasTable(*db, QStringLiteral("beiwang"));
    if (!present || !*present)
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
