#include "appdir.h"
#include "localhttpserver.h"
#include "mainfrm.h"
#include "messages.h"
#include "settingfrm.h"
#include "shell.h"
#include "webbrowser.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using vantor::mainfrm;

namespace {

// The main window's weather tab against a weather service on 127.0.0.1 and a program folder
// of the test's own.
struct MainWeatherFixture : testing::Test {
    testsupport::LocalHttpServer server{[](const testsupport::HttpRequest&) {
        return testsupport::HttpResponse::html("<html><body>weather</body></html>");
    }};
    QTemporaryDir dir;
    vantor::Shell shell;
    mainfrm* w = nullptr;

    void SetUp() override {
        qputenv("VANTOR_WEATHER_URL", server.url().toString().toUtf8());
        vantor::SetMessageSink([](const vantor::MessageRecord&) {});
        w = shell.ShowMain();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        vantor::SetAppDirForTesting(dir.path()); // after start-up, which sets it too
    }
    void TearDown() override {
        vantor::SetMessageSink({});
        qunsetenv("VANTOR_WEATHER_URL");
    }
    void saveDefault(const QByteArray& bytes) {
        QFile file(dir.filePath(QStringLiteral("Setting.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QString selectedCity() const {
        const auto selected = w->List1->selectedItems();
        return selected.isEmpty() ? QString() : selected.first()->text();
    }
    QList<QByteArray> weatherRequests() const {
        QList<QByteArray> targets;
        for (const auto& request : server.requests()) {
            if (request.target.startsWith("/m/pn11/")) // not the browser's own icon requests
                targets << request.target;
        }
        return targets;
    }
};

TEST_F(MainWeatherFixture, StartsWithProvincesOnlyAndRestoresTheDefaultOnEveryVisit) {
    EXPECT_EQ(w->Combo1->count(), 34);
    EXPECT_EQ(w->Combo1->currentIndex(), -1);
    EXPECT_EQ(w->List1->count(), 0);
    EXPECT_FALSE(w->web->HasView());

    // No settings file: 北京, one city, none chosen, no page.
    w->mnuweather->trigger();
    EXPECT_EQ(w->SSTab1->currentIndex(), int(mainfrm::WeatherTab));
    EXPECT_EQ(w->Combo1->currentText(), QStringLiteral("北京"));
    EXPECT_EQ(w->List1->count(), 1);
    EXPECT_TRUE(selectedCity().isEmpty());
    EXPECT_FALSE(w->web->HasView());

    saveDefault("Autostart=0\r\nprovince=\xBA\xFE\xC4\xCF\r\ncity=6\r\n");
    w->SSTab1->setCurrentIndex(mainfrm::CalendarTab);
    QSignalSpy complete(w->web, &vantor::WebBrowser::DocumentComplete);
    w->mnuweather->trigger();
    EXPECT_EQ(w->Combo1->currentText(), QStringLiteral("湖南"));
    EXPECT_EQ(selectedCity(), QStringLiteral("益阳"));
    ASSERT_TRUE(complete.wait(20000));
    EXPECT_EQ(weatherRequests().value(0), QByteArray("/m/pn11/weather.htm?id=101250700T"));

    // The user looks at another city; the next visit brings the default back.
    w->List1->setCurrentRow(0);
    ASSERT_TRUE(complete.wait(20000));
    w->SSTab1->setCurrentIndex(mainfrm::MemoTab);
    w->SSTab1->setCurrentIndex(mainfrm::WeatherTab);
    EXPECT_EQ(selectedCity(), QStringLiteral("益阳"));
    ASSERT_TRUE(complete.wait(20000));
    EXPECT_EQ(weatherRequests(), (QList<QByteArray>{"/m/pn11/weather.htm?id=101250700T",
                                                    "/m/pn11/weather.htm?id=101250101T",
                                                    "/m/pn11/weather.htm?id=101250700T"}));
}

TEST_F(MainWeatherFixture, SettingsMenuShowsTheDialogModally) {
    QString title;
    bool modal = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<vantor::settingfrm*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        modal = dialog->isModal();
        dialog->Command2->click();
    });
    w->mnusetting->trigger();
    EXPECT_EQ(title, QStringLiteral("程序设置"));
    EXPECT_TRUE(modal);
}

} // namespace
