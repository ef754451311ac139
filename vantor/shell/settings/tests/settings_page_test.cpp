#include "activateweathertab.h"
#include "appdir.h"
#include "fakeautostart.h"
#include "localhttpserver.h"
#include "messages.h"
#include "settingfrm.h"
#include "weathertabwindow.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace {

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// The whole way of a default city: picked and saved in the dialog, then the weather tab is
// visited and the browser asks the weather service for that city's page.
TEST(SettingsToWeatherPage, SavedCityIsShownWhenTheTabIsVisited) {
    testsupport::LocalHttpServer server([](const testsupport::HttpRequest&) {
        return testsupport::HttpResponse::html("<html><body>weather</body></html>");
    });
    qputenv("VANTOR_WEATHER_URL", server.url().toString().toUtf8());
    QTemporaryDir dir;
    vantor::SetAppDirForTesting(dir.path());
    vantor::SetMessageSink([](const vantor::MessageRecord&) {});

    QStringList calls;
    vantor::settingfrm form(nullptr, std::make_unique<FakeAutoStart>(&calls));
    form.Combo1->setCurrentIndex(24); // 湖南
    emit form.Combo1->activated(24);
    form.List1->setCurrentRow(6); // 益阳
    form.Command1->click();
    form.Command2->click();

    weathertest::WeatherTabWindow w(/*withBrowser=*/true);
    QComboBox* combo = w.combo;
    QListWidget* list = w.list;
    vantor::WebBrowser* web = w.web;
    vantor::weather::WeatherTab& tab = w.tab;
    w.window.show();

    QSignalSpy complete(web, &vantor::WebBrowser::DocumentComplete);
    vantor::settings::ActivateWeatherTab(tab);
    EXPECT_EQ(combo->currentText(), u8("湖南"));
    EXPECT_EQ(list->count(), 15);
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->selectedItems().first()->text(), u8("益阳"));
    ASSERT_TRUE(complete.wait(20000));
    ASSERT_FALSE(server.requests().isEmpty());
    EXPECT_EQ(server.requests().first().target, QByteArray("/m/pn11/weather.htm?id=101250700T"));

    vantor::SetMessageSink({});
    qunsetenv("VANTOR_WEATHER_URL");
}

} // namespace
