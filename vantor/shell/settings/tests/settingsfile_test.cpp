#include "settingsfile.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

using namespace vantor::settings;

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// What the reader hands on, one entry a line: "P:<province>" or "C:<position>" ("C:-" for none).
QStringList readAll(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QStringList seen;
    ReadWeatherLines(buffer, [&](const WeatherLine& line) {
        if (line.kind == WeatherLine::Kind::Province)
            seen << u8("P:") + line.province;
        else
            seen << (line.city ? u8("C:") + QString::number(*line.city) : u8("C:-"));
    });
    return seen;
}

TEST(SettingsFile, ComposesTheThreeLinesInGbk) {
    struct Case {
        const char* why;
        std::optional<bool> autostart;
        const char* province;
        int city;
        QByteArray bytes;
    } cases[] = {
        {"saved right after opening", false, "北京", 0,
         "Autostart=0\r\nprovince=\xB1\xB1\xBE\xA9\r\ncity=0\r\n"},
        {"ticked", true, "湖南", 6, "Autostart=1\r\nprovince=\xBA\xFE\xC4\xCF\r\ncity=6\r\n"},
        {"third state: no autostart line", std::nullopt, "", -1, "province=\r\ncity=-1\r\n"},
        {"typed text kept as typed", false, "广东 ", 3,
         "Autostart=0\r\nprovince=\xB9\xE3\xB6\xAB \r\ncity=3\r\n"},
        {"a line break cannot split the file", false, "a\r\nb", 0,
         "Autostart=0\r\nprovince=a  b\r\ncity=0\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComposeSettings(c.autostart, u8(c.province), c.city), c.bytes) << c.why;
}

TEST(SettingsFile, CityPositionIsASixteenBitNumber) {
    struct Case {
        const char* text;
        std::optional<int> position;
    } cases[] = {
        {"6", 6},
        {" 6 ", 6},
        {"+6", 6},
        {"-1", -1},
        {"007", 7},
        {"32767", 32767},
        {"-32768", -32768},
        {"32768", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"-", std::nullopt},
        {"6a", std::nullopt},
        {"1.5", std::nullopt},
        {"六", std::nullopt},
        {"６", std::nullopt},
        {"99999999999", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseCityPosition(u8(c.text)), c.position) << c.text;
}

TEST(SettingsFile, ReadsTheLinesThatMatterInFileOrder) {
    struct Case {
        const char* why;
        QByteArray bytes;
        QStringList seen;
    } cases[] = {
        {"as the dialog writes it",
         "Autostart=1\r\nprovince=\xBA\xFE\xC4\xCF\r\ncity=6\r\n",
         {u8("P:湖南"), u8("C:6")}},
        {"LF only, no last line break",
         "province=\xBA\xFE\xC4\xCF\ncity=6",
         {u8("P:湖南"), u8("C:6")}},
        {"CR only", "city=2\rprovince=x\r", {u8("C:2"), u8("P:x")}},
        {"empty file", "", {}},
        {"only autostart", "Autostart=0\r\n", {}},
        {"every key occurrence removed",
         "aprovince=bprovince=c\r\ncity=city=4\r\n",
         {u8("P:abc"), u8("C:4")}},
        {"a province line wins over city=", "province=city=1\r\n", {u8("P:city=1")}},
        {"keys are case-sensitive", "Province=x\r\nCITY=1\r\n", {}},
        {"not a number", "city=abc\r\ncity=\r\n", {u8("C:-"), u8("C:-")}},
        {"NUL inside a line",
         QByteArray("province=a\0b\r\n", 14),
         {u8("P:a") + QChar(0) + u8("b")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readAll(c.bytes), c.seen) << c.why;
}

TEST(SettingsFile, OtherEncodingsGiveNoProvinceOfTheTable) {
    const QString text = u8("province=湖南\r\ncity=6\r\n");
    const QByteArray utf16 =
        QByteArray("\xFF\xFE", 2) +
        QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    EXPECT_EQ(readAll(utf16), QStringList()) << "UTF-16: no key is found";
    const QStringList utf8 = readAll(u8("province=湖南\r\n").toUtf8());
    ASSERT_EQ(utf8.size(), 1);
    EXPECT_NE(utf8[0], u8("P:湖南"));
    const QStringList broken = readAll(QByteArray("province=\x81\xFF\x81"));
    ASSERT_EQ(broken.size(), 1);
    EXPECT_TRUE(broken[0].startsWith(u8("P:"))) << broken[0].toStdString();
    // Half a character at a line's end takes nothing of the next line with it.
    const QStringList halves = readAll(QByteArray("province=x\x81\r\n\xBA\xFEprovince=\xC4\xCF"));
    ASSERT_EQ(halves.size(), 2);
    EXPECT_EQ(halves[1], u8("P:湖南"));
}

TEST(SettingsFile, OverlongLinesAreCutAndTheRestStillRead) {
    const QByteArray huge = "province=" + QByteArray(5 * 1024 * 1024, 'x') + "\r\ncity=3\r\n";
    const QStringList seen = readAll(huge);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].size(), 2 + 64 * 1024 - 9);
    EXPECT_EQ(seen[1], u8("C:3"));
}

TEST(SettingsFile, LinesAreWholeWhereverTheReadsSplitTheFile) {
    // Lines of every length from 6 to 40 bytes, with every kind of break, so that over 100 KB
    // the reader's chunk ends fall inside keys, inside numbers and between CR and LF.
    const char* breaks[] = {"\r\n", "\n", "\r"};
    QByteArray bytes;
    QStringList expected;
    for (int i = 0; bytes.size() < 100 * 1024; ++i) {
        const int city = i % 1000;
        bytes += "city=" + QByteArray(i % 35, ' ') + QByteArray::number(city) + breaks[i % 3];
        expected << u8("C:") + QString::number(city);
    }
    EXPECT_EQ(readAll(bytes), expected);
}

TEST(SettingsFile, WritesWholeOrReportsWhyNot) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u8("Setting.ini"));
    QString error;
    ASSERT_TRUE(WriteSettingsFile(path, "longer old content\r\n", &error));
    ASSERT_TRUE(WriteSettingsFile(path, "new\r\n", &error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("new\r\n"));

    ASSERT_TRUE(QDir(dir.path()).mkdir(u8("blocked")));
    ASSERT_TRUE(QDir(dir.path()).mkpath(u8("blocked/Setting.ini")));
    const QString unwritable[] = {dir.filePath(u8("missing/Setting.ini")),
                                  dir.filePath(u8("blocked/Setting.ini"))};
    for (const QString& bad : unwritable) {
        error.clear();
        EXPECT_FALSE(WriteSettingsFile(bad, "x", &error)) << bad.toStdString();
        EXPECT_FALSE(error.isEmpty()) << bad.toStdString();
    }
}

// A program folder the user may not write to. Root writes anywhere, so then the attempt is
// made by a child process that has given up root first.
TEST(SettingsFile, ReadOnlyFolderIsAFailure) {
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                      QFileDevice::ReadOther |
                                                      QFileDevice::ExeOther));
    const QString path = dir.filePath(u8("Setting.ini"));
    bool written = true;
    QString error;
    if (geteuid() != 0) {
        written = WriteSettingsFile(path, "x", &error);
    } else {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(2);
            _exit(WriteSettingsFile(path, "x", nullptr) ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 2) << "could not give up root";
        written = WEXITSTATUS(status) == 1;
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(QFile::exists(path));
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
