#include "activateweathertab.h"
#include "weathertabwindow.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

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

} // namespace
