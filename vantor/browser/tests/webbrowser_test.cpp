/*
 * Drives a shown WebBrowser against a local HTTP server, checking that the engine is made lazily,
 * that completion comes once per top-level load, that hidden scroll bars persist, that Write
 * replaces a page, and that new-window links leave the control.
 */
#include "localhttpserver.h"
#include "urlcatcher.h"
#include "webbrowser.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using testsupport::HttpRequest;
using testsupport::HttpResponse;
using testsupport::LocalHttpServer;
using vantor::WebBrowser;

namespace {

// Serves a page with a frame in it, the frame itself, and a page too tall for its view.
HttpResponse site(const HttpRequest& request) {
    // The request target is the path alone, so each branch matches one page and anything else
    // falls to the 404 at the end.
    if (request.target == "/framed")
        return HttpResponse::html("<html><body><p>outer</p>"
                                  "<iframe src='/inner'></iframe></body></html>");
    if (request.target == "/inner")
        return HttpResponse::html("<html><body>inner</body></html>");
    if (request.target == "/tall")
        return HttpResponse::html("<html><body><div style='height:5000px;width:5000px'>"
                                  "tall</div></body></html>");
    if (request.target == "/links")
        return HttpResponse::html("<html><body><a id='out' target='_blank' "
                                  "href='http://127.0.0.1:1/elsewhere'>out</a></body></html>");
    HttpResponse missing;
    missing.status = 404;
    missing.reason = "Not Found";
    return missing;
}

struct BrowserFixture : testing::Test {
    // Made before the browser, so it is destroyed after it and still answers while the page is
    // torn down.
    LocalHttpServer server{site};
    WebBrowser browser;

    void SetUp() override {
        browser.resize(400, 300);
        browser.show();
        // The engine's view needs an exposed window. A failed wait stops this test before its body
        // runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    }

    // Runs `script` in the page and returns its result.
    QVariant evaluate(const QString& script) {
        QVariant result;
        bool done = false;
        browser.RunJavaScript(script, [&](const QVariant& v) {
            result = v;
            done = true;
        });
        // QTRY_VERIFY returns from its function on failure, so it sits in a void lambda inside
        // this QVariant-returning method. A timeout then hands back an empty QVariant.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(done, 10000); }();
        return result;
    }
};

TEST_F(BrowserFixture, EngineIsMadeOnFirstUse) {
    EXPECT_FALSE(browser.HasView());
    browser.Navigate2(QStringLiteral("about:blank"));
    EXPECT_TRUE(browser.HasView());
}

TEST_F(BrowserFixture, DocumentCompleteOncePerTopLevelLoad) {
    QSignalSpy complete(&browser, &WebBrowser::DocumentComplete);
    browser.Navigate2(server.url(QStringLiteral("/framed")).toString());
    ASSERT_TRUE(complete.wait(15000));
    // Two requests, the outer page and its frame, show that the frame really loaded before the
    // count of completions is checked.
    QTRY_COMPARE_WITH_TIMEOUT(server.requests().size(), 2, 10000); // the frame was loaded too
    // Gives a late completion from the frame time to arrive, so the count of one below means
    // frames raise nothing.
    QTest::qWait(500);
    ASSERT_EQ(complete.size(), 1);
    EXPECT_EQ(complete[0][0].value<WebBrowser*>(), &browser);
    EXPECT_EQ(complete[0][1].toUrl().path(), QStringLiteral("/framed"));

    browser.Navigate(server.url(QStringLiteral("/inner")).toString());
    ASSERT_TRUE(complete.wait(15000));
    EXPECT_EQ(complete.size(), 2);
}

TEST_F(BrowserFixture, HiddenScrollBarsStayHiddenOnEveryPage) {
    QSignalSpy complete(&browser, &WebBrowser::DocumentComplete);
    browser.SetBodyScroll(false);
    for (const char* path : {"/tall", "/framed"}) {
        browser.Navigate2(server.url(QString::fromLatin1(path)).toString());
        ASSERT_TRUE(complete.wait(15000));
        // The overflow style is set by a script after the load completes, so it is polled.
        // "/framed" checks that a second page keeps the setting.
        QTRY_COMPARE_WITH_TIMEOUT(
            evaluate("getComputedStyle(document.documentElement).overflow + ',' + "
                     "getComputedStyle(document.body).overflow")
                .toString(),
            QStringLiteral("hidden,hidden"), 5000);
    }
}

TEST_F(BrowserFixture, WritesAWholePageAfterBlank) {
    QSignalSpy complete(&browser, &WebBrowser::DocumentComplete);
    browser.Navigate2(QStringLiteral("about:blank"));
    ASSERT_TRUE(complete.wait(15000));
    browser.Write(QStringLiteral("<html lang=\"zh-CN\"><body><p id='x'>网址导航 \"引号\" "
                                 "</script>'</p></body></html>"));
    // The text holds a literal </script> and both quote kinds, which would end a script or break a
    // string if the HTML were pasted into the JavaScript unescaped.
    QTRY_COMPARE_WITH_TIMEOUT(
        evaluate("var p = document.getElementById('x'); p ? p.textContent : ''").toString(),
        QStringLiteral("网址导航 \"引号\" '"), 5000);
    // Waits long enough for any completion that document.close() might raise.
    QTest::qWait(300);
    EXPECT_EQ(complete.size(), 1); // writing raises no second completion
}

TEST_F(BrowserFixture, NewWindowLinksGoToTheUsersBrowser) {
    testsupport::UrlCatcher catcher(QStringLiteral("http"));
    QSignalSpy complete(&browser, &WebBrowser::DocumentComplete);
    browser.Navigate2(server.url(QStringLiteral("/links")).toString());
    ASSERT_TRUE(complete.wait(15000));
    evaluate("document.getElementById('out').click(); true");
    QTRY_COMPARE_WITH_TIMEOUT(catcher.urls.size(), 1, 10000);
    EXPECT_EQ(catcher.urls[0], QUrl(QStringLiteral("http://127.0.0.1:1/elsewhere")));
    // The current page does not change, so the target='_blank' link opened no page inside this
    // control.
    EXPECT_EQ(browser.CurrentUrl().path(), QStringLiteral("/links")); // the page stays
}

} // namespace
