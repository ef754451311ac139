#include "weathertabwindow.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

namespace {

using weathertest::u8;

// The weather tab's controls without a browser; the pages it asks for are recorded.
class WeatherTabTest : public testing::Test {
protected:
    void SetUp() override {
        qputenv("VANTOR_WEATHER_URL", "http://weather.invalid");
        w.window.show();
    }
    void TearDown() override { qunsetenv("VANTOR_WEATHER_URL"); }

    QStringList listed() const {
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        return names;
    }
    // Chinese text arrives from an input method as committed strings, or as key presses
    // carrying the text (on-screen keyboards, typing tools).
    void typeProvince(const QString& text) {
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(combo->lineEdit(), &event);
    }
    void pressKeys(const QString& text) {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, combo->lineEdit(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    }
    void clickCity(int row) {
        const QRect rect = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

    weathertest::WeatherTabWindow w{false};
    QComboBox* combo = w.combo;
    QListWidget* list = w.list;
    vantor::weather::WeatherTab& tab = w.tab;
    QSignalSpy pages{&tab, &vantor::weather::WeatherTab::WeatherPageRequested};
};

TEST_F(WeatherTabTest, StartsWithProvincesAndNothingChosen) {
    EXPECT_EQ(combo->count(), 34);
    EXPECT_EQ(combo->itemText(0), u8("北京"));
    EXPECT_EQ(combo->itemText(33), u8("台湾"));
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_TRUE(combo->currentText().isEmpty());
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(tab.CurrentCityCode().isEmpty());
    EXPECT_EQ(pages.count(), 0);
}

TEST_F(WeatherTabTest, TypingFollowsTheWholeText) {
    combo->lineEdit()->setFocus();
    typeProvince(u8("广"));
    EXPECT_EQ(combo->currentText(), u8("广")); // no completion to 广东 behind the user's back
    EXPECT_EQ(list->count(), 0);
    typeProvince(u8("东"));
    EXPECT_EQ(list->count(), 21);
    EXPECT_EQ(list->item(0)->text(), u8("广州"));
    EXPECT_TRUE(list->selectedItems().isEmpty());
    QTest::keyClick(combo->lineEdit(), Qt::Key_Space);
    EXPECT_EQ(list->count(), 0);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Backspace);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(combo->count(), 34); // a typed name is not added to the box
    EXPECT_EQ(list->count(), 21);

    combo->lineEdit()->clear();
    pressKeys(u8("湖"));
    EXPECT_EQ(combo->currentText(), u8("湖")); // not completed to 湖北
    EXPECT_EQ(list->count(), 0);
    pressKeys(u8("南"));
    EXPECT_EQ(list->count(), 15);
    EXPECT_EQ(pages.count(), 0);
}

TEST_F(WeatherTabTest, PickingAProvinceFromTheBoxFillsItsCities) {
    combo->setCurrentIndex(24);
    emit combo->activated(24);
    EXPECT_EQ(combo->currentText(), u8("湖南"));
    ASSERT_EQ(list->count(), 15);
    EXPECT_EQ(list->item(6)->text(), u8("益阳"));
    EXPECT_TRUE(list->selectedItems().isEmpty());
    EXPECT_EQ(pages.count(), 0);
}

TEST_F(WeatherTabTest, ChoosingACityShowsItsPage) {
    tab.SelectProvince(0);
    EXPECT_EQ(listed(), QStringList{u8("北京")});
    EXPECT_EQ(pages.count(), 0);
    clickCity(0);
    EXPECT_EQ(tab.CurrentCityCode(), u8("101010100T"));
    ASSERT_EQ(pages.count(), 1);
    EXPECT_EQ(pages.at(0).at(0).toString(),
              u8("http://weather.invalid/m/pn11/weather.htm?id=101010100T"));

    tab.SetProvinceText(u8("福建"));
    EXPECT_TRUE(list->selectedItems().isEmpty());
    clickCity(4);
    EXPECT_EQ(tab.CurrentCityCode(), u8("101230901T"));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down); // the keyboard chooses too
    EXPECT_EQ(tab.CurrentCityCode(), u8("101230501T"));
    EXPECT_EQ(pages.count(), 3);
}

TEST_F(WeatherTabTest, CityWithoutCodeStillOpensThePageWithThePreviousCode) {
    // Only a list out of step with the province box has such a city.
    tab.SetProvinceText(u8("火星"));
    list->addItem(u8("基地"));
    clickCity(0);
    ASSERT_EQ(pages.count(), 1);
    EXPECT_TRUE(pages.at(0).at(0).toString().endsWith(u8("?id=")));

    tab.SetProvinceText(u8("台湾"));
    clickCity(1);
    list->addItem(u8("外岛"));
    clickCity(3);
    EXPECT_EQ(tab.CurrentCityCode(), u8("101340201T"));
    ASSERT_EQ(pages.count(), 3);
    EXPECT_EQ(pages.at(1).at(0), pages.at(2).at(0));
}

TEST_F(WeatherTabTest, SelectCityTakesOnlyPositionsOfTheList) {
    tab.SetProvinceText(u8("湖南"));
    struct Case {
        int position;
        bool taken;
    } cases[] = {{15, false}, {-1, false}, {6, true}, {6, true}, {99, false}, {0, true}};
    int shown = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(tab.SelectCity(c.position), c.taken) << c.position;
        shown += c.taken;
        EXPECT_EQ(pages.count(), shown) << c.position;
        EXPECT_EQ(list->selectedItems().size(), c.taken ? 1 : 0) << c.position;
    }
    EXPECT_EQ(tab.CurrentCityCode(), u8("101250101T"));
}

} // namespace
