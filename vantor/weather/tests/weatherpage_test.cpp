#include "localhttpserver.h"
#include "weathertabwindow.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

namespace {

using testsupport::HttpRequest;
using testsupport::HttpResponse;

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// A weather page taller than the browser, with a frame inside: the frame's completion must not
// count, and the page itself must end up without scroll bars.
HttpResponse servePage(const HttpRequest& request) {
    if (request.target.startsWith("/frame"))
        return HttpResponse::html("<html><body>frame</body></html>");
    return HttpResponse::html("<html lang=\"zh-CN\"><body><p>weather</p>"
                              "<iframe src=\"/frame.html\"></iframe>"
                              "<div style=\"height:3000px;width:3000px\"></div></body></html>");
}

QString evaluate(vantor::WebBrowser* web, const QString& script) {
    QString result;
    bool done = false;
    web->RunJavaScript(script, [&](const QVariant& value) {
        result = value.toString();
        done = true;
    });
    (void)QTest::qWaitFor([&] { return done; }, 10000);
    return result;
}

TEST(WeatherPage, CityChoiceOpensItsPageWithoutScrollBars) {
    testsupport::LocalHttpServer server(servePage);
    qputenv("VANTOR_WEATHER_URL", server.url().toString().toUtf8());

    weathertest::WeatherTabWindow w(/*withBrowser=*/true);
    vantor::WebBrowser* web = w.web;
    vantor::weather::WeatherTab& tab = w.tab;
    web->setSilent(true);
    w.window.show();

    QSignalSpy complete(web, &vantor::WebBrowser::DocumentComplete);
    tab.SelectProvince(0);
    EXPECT_FALSE(web->HasView()); // no page before a city is chosen
    ASSERT_TRUE(tab.SelectCity(0));

    ASSERT_TRUE(complete.wait(20000));
    EXPECT_EQ(server.requests().first().target, QByteArray("/m/pn11/weather.htm?id=101010100T"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return evaluate(web, "getComputedStyle(document.documentElement).overflow + ' ' + "
                                 "getComputedStyle(document.body).overflow") == "hidden hidden";
        },
        10000));
    QTest::qWait(300);
    EXPECT_EQ(complete.count(), 1);
    bool framed = false;
    for (const HttpRequest& request : server.requests())
        framed = framed || request.target == "/frame.html";
    EXPECT_TRUE(framed);
    EXPECT_EQ(web->CurrentUrl().query(), u8("id=101010100T"));
    qunsetenv("VANTOR_WEATHER_URL");
}

} // namespace
