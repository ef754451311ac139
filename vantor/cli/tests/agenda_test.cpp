// vantor-cal's memo book commands, run as a script would run them: the agenda of a range, and
// export and import of calendar files, on memo books made by the delivered tool.

#include "agendastore.h"
#include "damagedfiles.h"
#include "notefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using vantor::agenda::AgendaItem;
using vantor::agenda::Repeat;

struct CalRun {
    int exitCode = -1;
    QString out, err;
};

CalRun Cal(const QStringList& args, const QString& program = QStringLiteral(VANTOR_CAL),
           const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    QProcessEnvironment clean = env;
    // A terminal program opens no window, whatever happens.
    clean.remove(QStringLiteral("DISPLAY"));
    clean.remove(QStringLiteral("WAYLAND_DISPLAY"));
    clean.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(clean);
    process.start(program, args);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

AgendaItem Memo(QDate date, std::optional<QTime> time, const QString& title,
                Repeat repeat = Repeat::None) {
    AgendaItem item;
    item.date = date;
    item.time = time;
    item.title = title;
    item.content = QStringLiteral("内容：") + title;
    item.repeat = repeat;
    return item;
}

// The small book: timed and all-day memos on one day, a yearly solar and a yearly lunar repeat
// (正月十五, first written in 2025), titles with a tab and a line break, and memos just outside
// the range asked for.
const std::vector<AgendaItem> kBook = {
    Memo({2026, 3, 5}, QTime(14, 30), QStringLiteral("开会")),
    Memo({2026, 3, 5}, std::nullopt, QStringLiteral("植树")),
    Memo({2026, 3, 5}, QTime(9, 0), QStringLiteral("早会")),
    Memo({2024, 6, 1}, std::nullopt, QStringLiteral("儿童节"), Repeat::YearlySolar),
    Memo({1990, 8, 8}, QTime(8, 0), QStringLiteral("生日"), Repeat::YearlySolar),
    Memo({2025, 2, 12}, std::nullopt, QStringLiteral("元宵"), Repeat::YearlyLunar),
    Memo({2026, 7, 1}, QTime(20, 15), QStringLiteral("带\t制表符")),
    Memo({2026, 7, 2}, std::nullopt, QStringLiteral("第一行\n第二行")),
    Memo({2025, 12, 31}, QTime(23, 59), QStringLiteral("去年")),
    Memo({2027, 6, 2}, std::nullopt, QStringLiteral("太晚")),
};

const char* const kAgenda = "2026-03-03\t-\t元宵\n"
                            "2026-03-05\t-\t植树\n"
                            "2026-03-05\t09:00\t早会\n"
                            "2026-03-05\t14:30\t开会\n"
                            "2026-06-01\t-\t儿童节\n"
                            "2026-07-01\t20:15\t带 制表符\n"
                            "2026-07-02\t-\t第一行 第二行\n"
                            "2026-08-08\t08:00\t生日\n"
                            "2027-02-20\t-\t元宵\n"
                            "2027-06-01\t-\t儿童节\n";

class VantorCalAgendaTest : public notefiles::NoteFileTest {
protected:
    QString EmptyBook(const QString& name) {
        const QString path = dir_.filePath(name);
        EXPECT_TRUE(QFile::copy(templatePath_, path));
        EXPECT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        return path;
    }
    void FillBook() { ASSERT_TRUE(vantor::agenda::AppendAgendaItems(path_, kBook)); }
};

TEST_F(VantorCalAgendaTest, ListsTheOccurrencesOfARangeInDateAndTimeOrder) {
    FillBook();
    const CalRun run = Cal({"--db", path_, "--agenda", "2026-01-01", "2027-06-01"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QString::fromUtf8(kAgenda));
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();

    // One day; a day without memos prints nothing and succeeds.
    EXPECT_EQ(Cal({"--db", path_, "--agenda", "2026-03-05", "2026-03-05"}).out,
              QStringLiteral("2026-03-05\t-\t植树\n2026-03-05\t09:00\t早会\n"
                             "2026-03-05\t14:30\t开会\n"));
    const CalRun none = Cal({"--db", path_, "--agenda", "2026-03-06", "2026-03-06"});
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_TRUE(none.out.isEmpty() && none.err.isEmpty()) << none.err.toStdString();
}

TEST_F(VantorCalAgendaTest, ExportThenImportIntoAnEmptyBookGivesTheSameAgenda) {
    FillBook();
    const QString ics = dir_.filePath(QStringLiteral("backup.ics"));
    const CalRun exported = Cal({"--db", path_, "--export", ics});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
    EXPECT_TRUE(exported.out.isEmpty());
    EXPECT_TRUE(exported.err.contains(QStringLiteral("已将 10 条备忘录导出")))
        << exported.err.toStdString();
    ASSERT_TRUE(QFileInfo(ics).size() > 0);

    const QString copy = EmptyBook(QStringLiteral("copy.db"));
    const CalRun imported = Cal({"--db", copy, "--import", ics});
    ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();
    EXPECT_TRUE(imported.out.isEmpty());
    EXPECT_FALSE(imported.err.isEmpty());
    EXPECT_EQ(notefiles::RowCount(copy), 10);

    const QStringList range = {"--agenda", "2020-01-01", "2030-12-31"};
    const CalRun original = Cal(QStringList{"--db", path_} + range);
    const CalRun again = Cal(QStringList{"--db", copy} + range);
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(again.out.toStdString(), original.out.toStdString());
    EXPECT_TRUE(original.out.contains(QString::fromUtf8(kAgenda)));
}

TEST_F(VantorCalAgendaTest, ARefusedFileOrAMissingBookExitsOneAndChangesNothing) {
    FillBook();
    QFile text(dir_.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("只是一段文字，不是日历。\n");
    text.close();
    const QString missingBook = dir_.filePath(QStringLiteral("gone/note.db"));
    const QString ics = dir_.filePath(QStringLiteral("out.ics"));

    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        {{"--db", path_, "--import", text.fileName()}, "不是 iCalendar 日历文件"},
        {{"--db", path_, "--import", dir_.filePath(QStringLiteral("none.ics"))},
         "日历文件无法打开"},
        {{"--db", path_, "--export", dir_.filePath(QStringLiteral("no/such/folder/a.ics"))},
         "日历文件无法写入"},
        {{"--db", missingBook, "--agenda", "2026-01-01", "2026-12-31"}, "无法打开备忘录数据库"},
        {{"--db", missingBook, "--export", ics}, "无法打开备忘录数据库"},
    };
    const QByteArray before = damagedfiles::Bytes(path_);
    for (const auto& c : cases) {
        const CalRun run = Cal(c.args);
        const std::string what = c.args.join(' ').toStdString();
        EXPECT_EQ(run.exitCode, 1) << what;
        EXPECT_TRUE(run.out.isEmpty()) << what;
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("vantor-cal: "))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
    }
    EXPECT_EQ(damagedfiles::Bytes(path_), before);
    EXPECT_FALSE(QFileInfo::exists(missingBook));
    EXPECT_FALSE(QFileInfo::exists(ics));
}

TEST_F(VantorCalAgendaTest, ADamagedBookExitsOneAndIsNotWritten) {
    FillBook();
    const QString ics = dir_.filePath(QStringLiteral("good.ics"));
    ASSERT_EQ(Cal({"--db", path_, "--export", ics}).exitCode, 0);
    QTemporaryDir goodDir;
    const QByteArray good = damagedfiles::Bytes(damagedfiles::MakeGoodFile(goodDir.path()));

    for (const damagedfiles::Damage& damage :
         {damagedfiles::kMiddle, damagedfiles::kNewestPages, damagedfiles::kTruncated,
          damagedfiles::kZeroLength, damagedfiles::kPlain}) {
        QTemporaryDir folder;
        const QString book = folder.filePath(QStringLiteral("note.db"));
        damagedfiles::MakeDamagedFile(damage, good, book);
        const QByteArray before = damagedfiles::Bytes(book);
        for (const QStringList& command :
             {QStringList{"--agenda", "2021-01-01", "2026-12-31"}, QStringList{"--import", ics},
              QStringList{"--export", folder.filePath(QStringLiteral("rescue.ics"))}}) {
            const CalRun run = Cal(QStringList{"--db", book} + command);
            const std::string what = damage.name + (" " + command.join(' ').toStdString());
            EXPECT_EQ(run.exitCode, 1) << what << ": " << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(QStringLiteral("备忘录数据库")))
                << what << ": " << run.err.toStdString();
        }
        EXPECT_EQ(damagedfiles::Bytes(book), before) << damage.name;
    }
}

// Without --db the memo book is Vantor's: for a program installed where the user cannot write,
// the one in the user's data folder, copied from the installed template when missing. When that
// fails, the reason is printed, no window opens, and the status is 1.
TEST_F(VantorCalAgendaTest, WithoutDbUsesTheUsersMemoBookAsVantorDoes) {
    QTemporaryDir root;
    const QString bin = root.filePath(QStringLiteral("usr/bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString program = bin + QStringLiteral("/vantor-cal");
    ASSERT_TRUE(QFile::copy(QStringLiteral(VANTOR_CAL), program));
    const QString templates = root.filePath(QStringLiteral("usr/share"));
    ASSERT_TRUE(QDir().mkpath(templates + QStringLiteral("/vantor")));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("home/data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("home/config")));
    env.insert(QStringLiteral("XDG_DATA_DIRS"), templates);
    const QString users = root.filePath(QStringLiteral("home/data/vantor/note.db"));

    const CalRun missing = Cal({"--agenda", "2026-01-01", "2026-12-31"}, program, env);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.out.isEmpty());
    EXPECT_TRUE(missing.err.contains(QStringLiteral("无法在以下文件夹中准备备忘录数据库")))
        << missing.err.toStdString();
    EXPECT_TRUE(missing.err.contains(QStringLiteral("无法打开备忘录数据库")))
        << missing.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(users));

    FillBook();
    ASSERT_TRUE(QFile::copy(path_, templates + QStringLiteral("/vantor/note.db")));
    const CalRun found = Cal({"--agenda", "2026-03-05", "2026-03-05"}, program, env);
    EXPECT_EQ(found.exitCode, 0) << found.err.toStdString();
    EXPECT_EQ(found.out.count('\n'), 3) << found.out.toStdString();
    EXPECT_EQ(QFileInfo(users).permissions() & 0x0077, 0); // private to the user
}

#ifdef VANTOR_LAZY_LIBRARIES
// With SQLCipher or libical that cannot be loaded, the calendar commands work as before and the
// memo book's commands say what is missing and exit 1.
TEST_F(VantorCalAgendaTest, AMissingLibraryCostsOnlyTheCommandsThatNeedIt) {
    FillBook();
    QTemporaryDir broken;
    for (const char* name : {"libsqlcipher.so.0", "libical.so.3"}) {
        QFile file(broken.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a library");
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), broken.path());
    const QString ics = dir_.filePath(QStringLiteral("out.ics"));
    QFile calendar(dir_.filePath(QStringLiteral("in.ics")));
    ASSERT_TRUE(calendar.open(QIODevice::WriteOnly));
    calendar.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\nEND:VCALENDAR\r\n");
    calendar.close();

    const CalRun month = Cal({"2026", "2"}, QStringLiteral(VANTOR_CAL), env);
    EXPECT_EQ(month.exitCode, 0) << month.err.toStdString();
    EXPECT_TRUE(month.out.contains(QStringLiteral("2026年2月")));

    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        {{"--db", path_, "--agenda", "2026-01-01", "2026-12-31"}, "SQLCipher"},
        {{"--db", path_, "--export", ics}, "libical"},
        {{"--db", path_, "--import", calendar.fileName()}, "libical"},
    };
    for (const auto& c : cases) {
        const CalRun run = Cal(c.args, QStringLiteral(VANTOR_CAL), env);
        EXPECT_EQ(run.exitCode, 1) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains(QString::fromLatin1(c.message))) << run.err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(ics));
}
#endif

// A real terminal calendar reads the export and lists the same occurrences, 2026-2030, as
// --agenda does. khal (from Debian) runs with a configuration and data of its own in a temporary
// folder; without khal the test is skipped.
class VantorCalKhalTest : public VantorCalAgendaTest {
protected:
    void ExpectKhalListsTheAgenda(const std::vector<AgendaItem>& book, int occurrences) {
        const QString khal = QStandardPaths::findExecutable(QStringLiteral("khal"));
        if (khal.isEmpty())
            GTEST_SKIP() << "khal is not installed";
        ASSERT_TRUE(vantor::agenda::AppendAgendaItems(path_, book));
        const QString ics = dir_.filePath(QStringLiteral("book.ics"));
        ASSERT_EQ(Cal({"--db", path_, "--export", ics}).exitCode, 0);

        QTemporaryDir khalDir;
        ASSERT_TRUE(QDir(khalDir.path()).mkpath(QStringLiteral("book")));
        const QString config = khalDir.filePath(QStringLiteral("config"));
        QFile configFile(config);
        ASSERT_TRUE(configFile.open(QIODevice::WriteOnly));
        configFile.write(QStringLiteral("[calendars]\n[[book]]\npath = %1\ntype = calendar\n"
                                        "[locale]\ntimeformat = %H:%M\ndateformat = %Y-%m-%d\n"
                                        "longdateformat = %Y-%m-%d\n"
                                        "datetimeformat = %Y-%m-%d %H:%M\n"
                                        "longdatetimeformat = %Y-%m-%d %H:%M\n"
                                        "local_timezone = Asia/Shanghai\n"
                                        "default_timezone = Asia/Shanghai\n")
                             .arg(khalDir.filePath(QStringLiteral("book")))
                             .toUtf8());
        configFile.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), khalDir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), khalDir.filePath(QStringLiteral("cfg")));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        const CalRun imported =
            Cal({"-c", config, "import", "--batch", "-a", "book", ics}, khal, env);
        ASSERT_EQ(imported.exitCode, 0) << imported.err.right(2000).toStdString();
        const CalRun listed =
            Cal({"-c", config, "list", "--format", "{start-date}\t{start-time}\t{title}",
                 "--day-format", "", "2026-01-01", "2030-12-31"},
                khal, env);
        ASSERT_EQ(listed.exitCode, 0) << listed.err.right(2000).toStdString();
        QStringList khalLines;
        for (const QString& line : listed.out.split(u'\n', Qt::SkipEmptyParts)) {
            QStringList fields = line.split(u'\t');
            if (fields.size() == 3 && fields[1].isEmpty())
                fields[1] = QStringLiteral("-"); // all day
            // khal also lists what began before the range and lasts into it (the memo at
            // 23:59 on the eve); the agenda counts a memo on the day it starts.
            if (fields[0] >= QStringLiteral("2026-01-01"))
                khalLines << fields.join(u'\t');
        }
        khalLines.sort();

        QStringList agendaLines = Cal({"--db", path_, "--agenda", "2026-01-01", "2030-12-31"})
                                      .out.split(u'\n', Qt::SkipEmptyParts);
        agendaLines.sort();
        EXPECT_EQ(agendaLines.size(), occurrences);
        EXPECT_EQ(khalLines.join(u'\n').toStdString(), agendaLines.join(u'\n').toStdString());
    }

    // The small book without what khal prints otherwise (titles that --agenda flattens) and,
    // unless asked for, without the lunar repeat.
    static std::vector<AgendaItem> KhalBook(bool lunar) {
        std::vector<AgendaItem> book;
        for (const AgendaItem& item : kBook) {
            if (!item.title.contains(u'\t') && !item.title.contains(u'\n') &&
                (lunar || item.repeat != Repeat::YearlyLunar))
                book.push_back(item);
        }
        return book;
    }
};

TEST_F(VantorCalKhalTest, ListsSingleAndYearlySolarMemosOnTheSameDays) {
    // Two yearly memos for five years, and four single ones in the range.
    ExpectKhalListsTheAgenda(KhalBook(false), 14);
}

TEST_F(VantorCalKhalTest, ListsAYearlyLunarMemoOnTheSameDays) {
    // khal stops on the RSCALE rule that a lunar repeat is exported with and imports nothing;
    // this runs once lunar repeats are exported as dated events only.
    if (qEnvironmentVariableIsEmpty("VANTOR_KHAL_LUNAR"))
        GTEST_SKIP() << "khal cannot read the RSCALE rule of a lunar repeat yet";
    ExpectKhalListsTheAgenda(KhalBook(true), 19);
}

} // namespace
