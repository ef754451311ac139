#pragma once

// Damaged memo files for tests: one good file of 2000 memos, and the ways it is damaged on
// users' disks (bytes overwritten in the middle or in the newest pages, cut short, emptied, or
// replaced by a plain SQLite file).

#include "notedate.h"
#include "notefiles.h"

#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <vector>

namespace damagedfiles {

// Runs statements on the file, keyed (or plain), and fails the test on any error.
inline void Exec(const QString& path, const QString& sql, bool keyed = true) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    if (keyed) {
        ASSERT_EQ(vantor::memo::ApplyNoteKey(db), SQLITE_OK);
    }
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    const QString text = QString::fromUtf8(message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << text.toStdString();
}

inline QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

inline void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

inline constexpr int kMemos = 2000;
inline constexpr int kRepeats = 400;

// The good file: 2000 memos, one a day from 2021-01-01 on (so the newest memos sit in the last
// pages), all marked to remind, and a table of our own beside the memo table, as later versions
// add (every fifth memo has a row there). `more` runs in the same transaction after the memos.
inline QString MakeGoodFile(const QString& folder, const QString& more = {}) {
    const QString path = QDir(folder).filePath(QStringLiteral("good.db"));
    EXPECT_EQ(notefiles::RunTool({path}), 0);
    QString sql = QStringLiteral("BEGIN;"
                                 "CREATE TABLE memo_repeat (id INTEGER PRIMARY KEY,"
                                 " rule TEXT NOT NULL);");
    for (int i = 1; i <= kRepeats; ++i)
        sql += QStringLiteral("INSERT INTO memo_repeat VALUES (%1, 'yearly');").arg(i * 5);
    for (int i = 1; i <= kMemos; ++i) {
        sql += QStringLiteral(
                   "INSERT INTO beiwang (sdate, stitle, scontent, stip)"
                   " VALUES ('%1', '第%2条', '内容 %2，写得长一些，好让每页只放下几条。', '是');")
                   .arg(vantor::memo::DayText(QDate(2021, 1, 1).addDays(i - 1)))
                   .arg(i);
    }
    sql += more;
    sql += QStringLiteral("COMMIT;");
    Exec(path, sql);
    return path;
}

// One way to damage the good file.
struct Damage {
    const char* name;
    std::function<QByteArray(const QByteArray& good)> make;
    bool plain; // a plain SQLite file instead of the good one
};

inline QByteArray Overwrite(QByteArray bytes, qsizetype at, qsizetype length) {
    for (qsizetype i = at; i < at + length && i < bytes.size(); ++i)
        bytes[i] = char(0x5a);
    return bytes;
}

inline const Damage kMiddle{
    "middle", [](const QByteArray& good) { return Overwrite(good, good.size() / 2, 512); }, false};
inline const Damage kNewestPages{
    "newest pages",
    [](const QByteArray& good) { return Overwrite(good, good.size() - 3 * 1024, 3 * 1024); },
    false};
inline const Damage kTruncated{
    "truncated", [](const QByteArray& good) { return good.left(good.size() * 2 / 3); }, false};
inline const Damage kZeroLength{"zero-length", [](const QByteArray&) { return QByteArray(); },
                                false};
inline const Damage kPlain{"plain SQLite", nullptr, true};

// Puts the damaged file at `path`: made from the good file's bytes, or a plain SQLite file with
// three memos (ids 7, 8, 9 of 2026-12-01 to 03) in the memo table's layout.
inline void MakeDamagedFile(const Damage& damage, const QByteArray& good, const QString& path) {
    if (damage.plain) {
        Exec(path,
             QStringLiteral("CREATE TABLE beiwang (id INTEGER PRIMARY KEY, sdate TEXT,"
                            " stitle TEXT, scontent TEXT, stip TEXT);"
                            "INSERT INTO beiwang VALUES (7, '2026-12-01', 'a', 'x', '是');"
                            "INSERT INTO beiwang VALUES (8, '2026-12-02', 'b', 'y', '否');"
                            "INSERT INTO beiwang VALUES (9, '2026-12-03', 'c', 'z', '是');"),
             false);
    } else {
        Write(path, damage.make(good));
    }
}

// A test name made of the damage's name.
inline std::string TestName(const Damage& damage) {
    QString name = QString::fromLatin1(damage.name);
    name.remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
    return name.toStdString();
}

} // namespace damagedfiles
