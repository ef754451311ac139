#include "activateweathertab.h"
#include "settingsfile.h"
#include "weathertabwindow.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

using vantor::settings::ActivateWeatherTab;

namespace {

using weathertest::u8;

// The main window's weather tab, freshly started, with a program folder of its own.
class ActivateWeatherTabTest : public testing::Test {
protected:
    void SetUp() override { qputenv("VANTOR_WEATHER_URL", "http://weather.invalid"); }
    void TearDown() override { qunsetenv("VANTOR_WEATHER_URL"); }

    void writeSettings(const QByteArray& bytes) {
        QFile file(dir.filePath(u8("Setting.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void activate() { ActivateWeatherTab(tab, dir.path() + u8("/")); }
    int selectedRow() const { return w.selectedRow(); }
    QString lastPage() const {
        return pages.isEmpty() ? QString() : pages.last().first().toString();
    }

    QTemporaryDir dir;
    weathertest::WeatherTabWindow w{false};
    QComboBox* combo = w.combo;
    QListWidget* list = w.list;
    vantor::weather::WeatherTab& tab = w.tab;
    QSignalSpy pages{&tab, &vantor::weather::WeatherTab::WeatherPageRequested};
};

TEST_F(ActivateWeatherTabTest, WithoutAFileTheFirstProvinceAndNoCity) {
    activate();
    EXPECT_EQ(combo->currentText(), u8("北京"));
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(selectedRow(), -1);
    EXPECT_EQ(pages.count(), 0);

    // A folder where the file should be is no file either.
    ASSERT_TRUE(QDir(dir.path()).mkdir(u8("Setting.ini")));
    combo->setEditText(u8("湖南"));
    activate();
    EXPECT_EQ(combo->currentText(), u8("北京"));
    EXPECT_EQ(pages.count(), 0);
}

TEST_F(ActivateWeatherTabTest, SavedDefaultIsRestoredLineByLine) {
    struct Case {
        const char* why;
        QByteArray file;
        const char* province; // shown in the box afterwards
        int cities;
        int selected;
        const char* code; // of the page opened, nullptr: none
    } cases[] = {
        {"as the dialog saves it", "Autostart=1\r\nprovince=\xBA\xFE\xC4\xCF\r\ncity=6\r\n", "湖南",
         15, 6, "101250700T"},
        {"autostart line changes nothing", "Autostart=0\r\nprovince=\xB1\xB1\xBE\xA9\r\ncity=0\r\n",
         "北京", 1, 0, "101010100T"},
        {"province only", "province=\xB8\xA3\xBD\xA8\r\n", "福建", 9, -1, nullptr},
        {"empty file: nothing changes", "", "", 0, -1, nullptr},
        {"unknown province, no city", "province=\xBB\xF0\xD0\xC7\r\ncity=0\r\n", "火星", 0, -1,
         nullptr},
        {"no city saved", "province=\xB8\xA3\xBD\xA8\r\ncity=-1\r\n", "福建", 9, -1, nullptr},
        {"past the list", "province=\xB8\xA3\xBD\xA8\r\ncity=9\r\n", "福建", 9, -1, nullptr},
        {"not a number", "province=\xB8\xA3\xBD\xA8\r\ncity=x\r\n", "福建", 9, -1, nullptr},
        {"city before province applies to the list shown, then the province resets it",
         "city=0\r\nprovince=\xB8\xA3\xBD\xA8\r\n", "福建", 9, -1, nullptr},
        {"two provinces, the last one counts",
         "province=a\r\nprovince=\xB8\xA3\xBD\xA8\r\ncity=5\r\n", "福建", 9, 5, "101230501T"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        combo->setCurrentIndex(-1);
        pages.clear();
        writeSettings(c.file);
        activate();
        EXPECT_EQ(combo->currentText(), u8(c.province));
        EXPECT_EQ(list->count(), c.cities);
        EXPECT_EQ(selectedRow(), c.selected);
        if (c.code) {
            ASSERT_EQ(pages.count(), 1);
            EXPECT_EQ(lastPage(), u8("http://weather.invalid/m/pn11/weather.htm?id=") + u8(c.code));
        } else {
            EXPECT_EQ(pages.count(), 0) << lastPage().toStdString();
        }
    }
}

TEST_F(ActivateWeatherTabTest, CityLineBeforeProvinceSelectsInTheListShown) {
    tab.SetProvinceText(u8("台湾"));
    writeSettings("city=2\r\n");
    activate();
    EXPECT_EQ(combo->currentText(), u8("台湾"));
    EXPECT_EQ(selectedRow(), 2);
    EXPECT_EQ(tab.CurrentCityCode(), u8("101340401T"));
}

TEST_F(ActivateWeatherTabTest, EveryVisitResetsToTheDefault) {
    writeSettings("Autostart=0\r\nprovince=\xBA\xFE\xC4\xCF\r\ncity=6\r\n");
    activate();
    // The user looks elsewhere, in the same province and in another one.
    list->setCurrentRow(0);
    EXPECT_EQ(tab.CurrentCityCode(), u8("101250101T"));
    activate();
    EXPECT_EQ(selectedRow(), 6);
    EXPECT_EQ(tab.CurrentCityCode(), u8("101250700T"));
    combo->setEditText(u8("广东"));
    list->setCurrentRow(0);
    activate();
    EXPECT_EQ(combo->currentText(), u8("湖南"));
    EXPECT_EQ(selectedRow(), 6);
    EXPECT_EQ(lastPage(), u8("http://weather.invalid/m/pn11/weather.htm?id=101250700T"));
    EXPECT_EQ(pages.count(), 5);
}

// The tab as the user sees it, for comparing two tabs.
struct TabState {
    QString province;
    QStringList cities;
    int selected;
    QString code;
    QString page; // the last page asked for, empty: none
    bool operator==(const TabState&) const = default;
};

void PrintTo(const TabState& s, std::ostream* out) {
    *out << "province " << s.province.left(40).toStdString() << ", " << s.cities.size()
         << " cities, selected " << s.selected << ", code " << s.code.toStdString() << ", page "
         << s.page.toStdString();
}

// Puts a weather tab into a state the user may have left it in before the tab is visited.
enum class Start { Fresh, TaiwanThirdCity, HunanNoCity };

struct VisitedTab {
    explicit VisitedTab(Start start) {
        if (start == Start::TaiwanThirdCity) {
            w.tab.SetProvinceText(u8("台湾"));
            w.list->setCurrentRow(2);
        } else if (start == Start::HunanNoCity) {
            w.tab.SetProvinceText(u8("湖南"));
        }
        pages.clear();
    }
    TabState state() const {
        return {w.combo->currentText(), w.tab.CityTexts(), w.selectedRow(), w.tab.CurrentCityCode(),
                pages.isEmpty() ? QString() : pages.last().first().toString()};
    }

    weathertest::WeatherTabWindow w{false};
    QSignalSpy pages{&w.tab, &vantor::weather::WeatherTab::WeatherPageRequested};
};

QByteArray gbk(const char* utf8) {
    return vantor::settings::ComposeSettings(std::nullopt, u8(utf8), 0).split('\r').first().mid(9);
}

// Reading the whole file first and applying its end state once gives exactly what applying
// every line as it is read gives (the slow way, kept here as the reference), except that only
// the last of the pages is opened.
TEST_F(ActivateWeatherTabTest, TheEndStateIsThatOfApplyingEveryLine) {
    const QByteArray hunan = gbk("湖南"), fujian = gbk("福建"), shanghai = gbk("上海");
    QByteArray manyPairs;
    for (int i = 0; i < 1000; ++i)
        manyPairs += "province=" + (i % 2 ? hunan : fujian) +
                     "\r\ncity=" + QByteArray::number(i % 17) + "\r\n";
    const struct {
        const char* why;
        QByteArray file;
    } files[] = {
        {"as the dialog saves it", "Autostart=1\r\nprovince=" + hunan + "\r\ncity=6\r\n"},
        {"a page, then another province", "province=" + hunan + "\r\ncity=6\r\nprovince=" + fujian},
        {"a page, then a city not in the list", "province=" + hunan + "\r\ncity=6\r\ncity=99\r\n"},
        {"a page, then a city that is no number", "province=" + hunan + "\r\ncity=3\r\ncity=x"},
        {"a city of the list shown, then a province", "city=2\r\nprovince=" + fujian + "\r\n"},
        {"cities only", "city=1\r\ncity=0\r\n"},
        {"cities only, the last one outside", "city=1\r\ncity=40\r\n"},
        {"the same city twice", "city=2\r\ncity=2\r\n"},
        {"only the autostart line", "Autostart=1\r\n"},
        {"empty", ""},
        {"a thousand pairs", manyPairs},
        {"municipality, then another", "province=" + shanghai + "\r\ncity=0\r\nprovince=" + hunan},
        {"two keys on one line", "province=" + hunan + "city=3\r\n"},
        {"bare CR and LF line ends", "province=" + fujian + "\rcity=4\ncity=5"},
        {"signs and 16 bits", "province=" + fujian + "\r\ncity=+3\r\ncity=-0\r\ncity=32768\r\n"},
        {"a NUL in the province", "province=" + hunan + QByteArray(1, '\0') + "\r\ncity=1\r\n"},
        {"bytes that are no GBK", "province=\x81\xff\x80\r\ncity=0\r\n"},
        {"an overlong province line", "province=" + QByteArray(70000, 'a') + "\r\ncity=0\r\n"},
    };
    for (const Start start : {Start::Fresh, Start::TaiwanThirdCity, Start::HunanNoCity}) {
        for (const auto& f : files) {
            SCOPED_TRACE(testing::Message() << f.why << ", start " << int(start));
            writeSettings(f.file);
            VisitedTab lineByLine(start);
            QFile file(dir.filePath(u8("Setting.ini")));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            vantor::settings::ReadWeatherLines(file, [&](const vantor::settings::WeatherLine& l) {
                if (l.kind == vantor::settings::WeatherLine::Kind::Province)
                    lineByLine.w.tab.SetProvinceText(l.province);
                else
                    lineByLine.w.tab.SelectCity(l.city.value_or(-1));
            });
            VisitedTab once(start);
            ActivateWeatherTab(once.w.tab, dir.path() + u8("/"));
            EXPECT_EQ(once.state(), lineByLine.state());
            EXPECT_EQ(once.pages.count(), lineByLine.pages.isEmpty() ? 0 : 1);
        }
    }
}

// Runs `work` with the process's standard error sent to a file, and returns what was written.
template <typename Work> QByteArray capturedStderr(Work work) {
    QTemporaryDir captureDir;
    const QString path = captureDir.filePath(u8("stderr"));
    std::fflush(stderr);
    const int saved = dup(2);
    FILE* sink = std::fopen(path.toLocal8Bit().constData(), "w");
    dup2(fileno(sink), 2);
    work();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::fclose(sink);
    QFile captured(path);
    captured.open(QIODevice::ReadOnly);
    return captured.readAll();
}

TEST_F(ActivateWeatherTabTest, AHugeFileOpensOnePageOrIsNotRead) {
    const QByteArray hunan = gbk("湖南"), fujian = gbk("福建");
    // Just under the limit: every pair would open a page; the visit opens only the last.
    QByteArray underLimit;
    while (underLimit.size() < vantor::settings::kMaxWeatherFileBytes - 64)
        underLimit += "province=" + fujian + "\r\ncity=2\r\nprovince=" + hunan + "\r\ncity=6\r\n";
    underLimit.truncate(underLimit.lastIndexOf("province="));
    writeSettings(underLimit);
    activate();
    EXPECT_EQ(combo->currentText(), u8("福建"));
    EXPECT_EQ(selectedRow(), 2);
    ASSERT_EQ(pages.count(), 1);
    EXPECT_EQ(lastPage(), u8("http://weather.invalid/m/pn11/weather.htm?id=101230301T")); // 宁德

    // 300,000 pairs are far beyond it: the tab behaves as without a file, and says why.
    QByteArray huge;
    huge.reserve(300000 * 42);
    for (int i = 0; i < 300000; ++i)
        huge += "province=" + (i % 2 ? hunan : fujian) + "\r\ncity=" + QByteArray::number(i % 9) +
                "\r\n";
    writeSettings(huge);
    pages.clear();
    const QByteArray told = capturedStderr([&] { activate(); });
    EXPECT_TRUE(told.contains("Setting.ini")) << told.toStdString();
    EXPECT_TRUE(told.contains("not read")) << told.toStdString();
    EXPECT_EQ(combo->currentText(), u8("北京"));
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(selectedRow(), -1);
    EXPECT_EQ(pages.count(), 0);
}

} // namespace
