// memo_bench [rounds]
//
// Fills a fresh memo file (made by the delivered tool) with 10,000 memos, then times each store
// operation `rounds` times (default 200), every call opening and closing the file as the program
// does, and prints the median and 95th percentile. For comparison it also times the disk doing
// what a write of the store asks of it, and one keyed open and first read of a file made with
// SQLCipher's default key-derivation settings. Then the care of the file: the check each process
// makes before its first read, the daily copy, reading a 10 MB memo, and a repair.

#include "benchnotedb.h"
#include "notebackup.h"
#include "notecheck.h"
#include "notekey.h"
#include "noterepair.h"
#include "notestore.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#if defined(__unix__)
#include <fcntl.h>
#include <unistd.h>
#endif

using namespace vantor::memo;
using namespace benchnotedb;

namespace {

constexpr int kMemos = 10000;

struct Figures {
    double median, p95;
};

Figures measure(int rounds, const std::function<bool(int)>& operation) {
    std::vector<double> ms;
    ms.reserve(rounds);
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!operation(i)) {
            std::fprintf(stderr, "operation failed in round %d\n", i);
            std::exit(1);
        }
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]};
}

void print(const char* name, Figures f) {
    std::printf("%-38s median %8.3f ms   p95 %8.3f ms\n", name, f.median, f.p95);
}

// 10,000 memos over about ten years (about three a day), two dozen of them today, written in one
// transaction.
bool fill(const QString& path, const QDate& today) {
    auto filling = OpenForFilling(path);
    if (!filling)
        return false;
    auto insert = Prepare(*filling, "INSERT INTO beiwang (sdate, stitle, scontent, stip)"
                                    " VALUES (?1, ?2, ?3, '是')");
    bool ok = insert.has_value();
    for (int i = 0; ok && i < kMemos; ++i) {
        ok = Write(*insert,
                   {DayText(today.addDays(i % 500 == 0 ? 0 : -(i % 3650))),
                    QStringLiteral("备忘 %1").arg(i),
                    QStringLiteral("第 %1 条备忘录的内容，有几句话那么长。").arg(i).repeated(3)});
    }
    return Commit(*filling, ok);
}

// Runs `sql` on a connection of the engine's own, for the comparisons that measure the engine
// without the store.
bool engineExec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK)
        std::fprintf(stderr, "%s: %s\n", sql, message ? message : sqlite3_errstr(rc));
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

// A keyed open and first read: the key is derived there. With `ourSettings` the file's own
// settings apply, otherwise SQLCipher's default key derivation.
bool openAndFirstRead(const QString& path, bool ourSettings) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
              SQLITE_OK;
    ok = ok &&
         (ourSettings ? ApplyNoteKey(db) == SQLITE_OK : engineExec(db, "PRAGMA key = 'kestr.ofm'"));
    ok = ok && engineExec(db, "SELECT count(*) FROM sqlite_master");
    sqlite3_close(db);
    return ok;
}

// What the disk costs a write of the store without the store: the rollback journal is a small
// file that is created, flushed (with its folder) and deleted again on every write, and the
// memo file is flushed once more. These flushes set the floor for AppendNote and RemoveNote.
void printDiskFlush(const QString& folder, int rounds) {
#if defined(__unix__)
    const QByteArray dirName = folder.toLocal8Bit();
    const QByteArray name = (folder + QStringLiteral("/flush.test")).toLocal8Bit();
    const QByteArray page(4096, 'x');
    print("for comparison: journal-like file cycle", measure(rounds, [&](int) {
              const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
              const int dir = ::open(dirName.constData(), O_RDONLY);
              const bool ok = fd >= 0 && dir >= 0 &&
                              ::write(fd, page.constData(), page.size()) == page.size() &&
                              ::fdatasync(fd) == 0 && ::fsync(dir) == 0 &&
                              ::pwrite(fd, page.constData(), 16, 0) == 16 && ::fdatasync(fd) == 0;
              ::close(dir);
              ::close(fd);
              return ::unlink(name.constData()) == 0 && ok;
          }));
#else
    (void)folder;
    (void)rounds;
#endif
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("note.db"));
    if (!MakeNoteDb(path))
        return 1;
    const QDate today = QDate::currentDate();
    if (!fill(path, today))
        return 1;
    std::printf("memo store, %d memos, raw key derived once per process, %d rounds each\n", kMemos,
                rounds);

    print("OpenNoteDb (open, key, close)",
          measure(rounds, [&](int) { return OpenNoteDb(path).ok(); }));
    print("open, key, first read, close",
          measure(rounds, [&](int) { return openAndFirstRead(path, true); }));
    print("ReadLatestNotes", measure(rounds, [&](int) {
              const auto notes = ReadLatestNotes(path);
              return notes.ok() && notes->size() >= 20;
          }));
    print("CountTodayNotes", measure(rounds, [&](int) {
              const auto count = CountTodayNotes(path, today);
              return count.ok() && *count > 0;
          }));
    print("AppendNote", measure(rounds, [&](int i) {
              return AppendNote(path, DayText(today.addDays(-(i % 3650))),
                                QStringLiteral("新备忘 %1").arg(i), QStringLiteral("内容"),
                                QStringLiteral("否"))
                  .ok();
          }));
    print("RemoveNote", measure(rounds, [&](int i) {
              return RemoveNote(path, QString::number(kMemos + 1 + i)).ok();
          }));

    const int few = std::min(rounds, 20);
    print("CheckNoteDb (quick_check, once a process)", measure(few, [&](int) {
              const auto found = CheckNoteDb(path);
              return found.ok() && !found->has_value();
          }));
    print("first ReadLatestNotes of a process", measure(few, [&](int) {
              ForgetNoteDbCheck(path);
              const auto notes = ReadLatestNotes(path);
              return notes.ok() && notes->size() >= 20;
          }));
    print("BackUpNoteDb (first write of a day)", measure(few, [&](int) {
              QFile::remove(NoteBackupPath(path, QDate(2000, 1, 1)));
              const auto copied = BackUpNoteDb(path, QDate(2000, 1, 1));
              return copied.ok() && *copied;
          }));
    {
        auto filling = OpenForFilling(path);
        if (!filling ||
            !Commit(*filling,
                    Exec(*filling, "INSERT INTO beiwang (sdate, stitle, scontent, stip) VALUES"
                                   " ('2100-01-01', 'big', printf('%.*c', 10485760, 'x'), '是')")))
            return 1;
    }
    print("ReadLatestNotes, a 10 MB memo among them", measure(few, [&](int) {
              const auto notes = ReadLatestNotes(path);
              return notes.ok() && notes->size() >= 20;
          }));
    {
        // 4 KB overwritten in the middle of the file, a copy repaired each round.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        QByteArray bytes = file.readAll();
        bytes.replace(bytes.size() / 2, 4096, QByteArray(4096, 'Z'));
        const QString damaged = dir.filePath(QStringLiteral("damaged.db"));
        int saved = 0;
        print("RepairNoteDb of a damaged copy", measure(std::min(rounds, 5), [&](int i) {
                  QFile out(damaged);
                  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                      out.write(bytes) != bytes.size())
                      return false;
                  out.close();
                  const auto repair =
                      RepairNoteDb(damaged, QDateTime(QDate(2000, 1, 1), QTime(0, 0, i)));
                  saved = repair.ok() ? repair->memos : -1;
                  return repair.ok();
              }));
        std::printf("  (the repair saved %d of the %d memos)\n", saved, kMemos + 1);
    }

    const QString defaults = dir.filePath(QStringLiteral("defaults.db"));
    {
        sqlite3* db = nullptr;
        sqlite3_open(defaults.toUtf8().constData(), &db);
        const bool ok =
            engineExec(db, "PRAGMA key = 'kestr.ofm'") && engineExec(db, "CREATE TABLE t (a)");
        sqlite3_close(db);
        if (!ok)
            return 1;
    }
    printDiskFlush(dir.path(), rounds);
    print("same, keyed by password with SQLCipher's own derivation",
          measure(std::min(rounds, 50), [&](int) { return openAndFirstRead(defaults, false); }));
    return 0;
}
