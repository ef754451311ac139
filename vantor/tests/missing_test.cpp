// A library loaded with the first call that is there but cannot be loaded (first on the library
// path): the program goes on, says so once in a "提示" box, and what needs the library refuses
// with a message that names it, while the rest works.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// What the driver printed, and how it ended.
struct DriverRun {
    int status = -1;
    QStringList lines;

    QStringList starting(const QString& prefix) const {
        QStringList found;
        for (const QString& line : lines) {
            if (line.startsWith(prefix))
                found << line;
        }
        return found;
    }
};

class MissingLibrary : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        libraries = dir.filePath(QStringLiteral("lib"));
        QDir().mkpath(libraries);
        noteDb = dir.filePath(QStringLiteral("note.db"));
        ASSERT_EQ(QProcess::execute(QStringLiteral(VANTOR_MKNOTEDB), {noteDb}), 0);
        calendar = dir.filePath(QStringLiteral("in.ics"));
        QFile file(calendar);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//x//ZH\r\nBEGIN:VEVENT\r\n"
                   "UID:1@test\r\nDTSTART;VALUE=DATE:20270101\r\nSUMMARY:元旦\r\nEND:VEVENT\r\n"
                   "END:VCALENDAR\r\n");
    }

    // Runs the driver with the named libraries broken (a file that is no library, found first).
    DriverRun run(const QStringList& broken) {
        for (const QString& name : broken) {
            QFile file(libraries + u'/' + name);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not a library\n");
        }
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_LIBRARY_PATH"), libraries);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(VANTOR_MISSINGDRIVER),
                      {noteDb, calendar, dir.filePath(QStringLiteral("out.ics"))});
        EXPECT_TRUE(process.waitForFinished(60000));
        DriverRun result;
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n');
        return result;
    }

    QTemporaryDir dir;
    QString libraries;
    QString noteDb;
    QString calendar;
};

const QString kNoEngine = QStringLiteral("找不到备忘录所需的 SQLCipher 数据库组件");
const QString kNoIcal = QStringLiteral("找不到日历交换所需的 libical 组件");

TEST_F(MissingLibrary, TheProgramGoesOnAndSaysItOnce) {
    struct Case {
        const char* what;
        QStringList broken;
        QStringList boxes; // what each box names, in any order
        QString add;       // "ok" or the start of the refusal
        QString exchange;  // the same for export and import
    };
    const Case cases[] = {
        {"nothing missing", {}, {}, QStringLiteral("ok"), QStringLiteral("ok")},
        {"SQLCipher",
         {QStringLiteral("libsqlcipher.so.0")},
         {QStringLiteral("SQLCipher 数据库组件（libsqlcipher.so.0）")},
         QStringLiteral("refused ") + kNoEngine,
         QStringLiteral("refused ")},
        {"libical",
         {QStringLiteral("libical.so.3")},
         {QStringLiteral("iCalendar 日历组件（libical.so.3）")},
         QStringLiteral("ok"),
         QStringLiteral("refused ") + kNoIcal},
        {"both",
         {QStringLiteral("libsqlcipher.so.0"), QStringLiteral("libical.so.3")},
         {QStringLiteral("libsqlcipher.so.0"), QStringLiteral("libical.so.3")},
         QStringLiteral("refused ") + kNoEngine,
         QStringLiteral("refused ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(libraries).removeRecursively();
        QDir().mkpath(libraries);
        const DriverRun result = run(c.broken);
        ASSERT_EQ(result.status, 0) << result.lines.join(u'\n').toStdString();
        EXPECT_EQ(result.starting(QStringLiteral("alive")).size(), 1);

        const QStringList boxes = result.starting(QStringLiteral("box: "));
        ASSERT_EQ(boxes.size(), c.boxes.size()) << boxes.join(u'\n').toStdString();
        for (const QString& named : c.boxes) {
            EXPECT_EQ(boxes.filter(named).size(), 1) << named.toStdString();
        }
        for (const QString& box : boxes) {
            EXPECT_TRUE(box.startsWith(QStringLiteral("box: 提示|找不到"))) << box.toStdString();
            EXPECT_TRUE(box.contains(QStringLiteral("其他功能照常可用"))) << box.toStdString();
        }

        const QStringList adds = result.starting(QStringLiteral("add: "));
        ASSERT_EQ(adds.size(), 2);
        for (const QString& add : adds)
            EXPECT_TRUE(add.startsWith(QStringLiteral("add: ") + c.add)) << add.toStdString();
        const QStringList exchanges = result.starting(QStringLiteral("export: ")) +
                                      result.starting(QStringLiteral("import: "));
        ASSERT_EQ(exchanges.size(), 4);
        for (const QString& line : exchanges) {
            EXPECT_TRUE(line.contains(QStringLiteral(": ") + c.exchange)) << line.toStdString();
            // Whatever refused it, the message says which component is missing.
            if (c.exchange != QStringLiteral("ok")) {
                EXPECT_TRUE(line.contains(QStringLiteral("找不到"))) << line.toStdString();
            }
        }
    }
}

} // namespace
