// The written pages in the real browser engine: needs an X server.
#include "pagetexts.h"
#include "pagewriter.h"
#include "urlcatcher.h"
#include "webbrowser.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

using namespace vantor::pages;

namespace {

QVariant evaluate(vantor::WebBrowser& browser, const QString& script) {
    std::optional<QVariant> result;
    browser.RunJavaScript(script, [&](const QVariant& v) { result = v; });
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 10000))
        return QStringLiteral("(no answer)");
    return *result;
}

struct PageCase {
    const char* name;
    QString (*build)();
    const char* firstText;
    int links;
};

TEST(WrittenPagesInTheBrowser, WrittenAfterEveryBlankPageWithoutScrollBars) {
    const PageCase cases[] = {
        {"links page", LinksPage, "门户网站：", 29},
        {"download list", DownloadPage, "1、", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vantor::WebBrowser web;
        web.resize(200, 80); // far too small: the page must still show no scroll bars
        web.show();
        PageWriter writer(&web, c.build);
        QObject::connect(&web, &vantor::WebBrowser::DocumentComplete, &writer,
                         &PageWriter::DocumentComplete);
        QSignalSpy written(&writer, &PageWriter::PageWritten);

        for (int visit = 1; visit <= 2; ++visit) {
            web.Navigate2(QStringLiteral("about:blank"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return written.count() == visit; }, 20000));
            EXPECT_EQ(written.last().at(0).toString(), c.build());
            QTRY_COMPARE_WITH_TIMEOUT(
                evaluate(web, QStringLiteral("document.links.length")).toInt(), c.links, 10000);
            EXPECT_TRUE(evaluate(web, QStringLiteral("document.body.innerText"))
                            .toString()
                            .startsWith(QString::fromUtf8(c.firstText)));
            EXPECT_EQ(evaluate(web, QStringLiteral("document.links[0].target")).toString(),
                      QStringLiteral("_blank"));
            QTRY_COMPARE_WITH_TIMEOUT(
                evaluate(web, QStringLiteral("getComputedStyle(document.body).overflow"))
                    .toString(),
                QStringLiteral("hidden"), 10000);
            EXPECT_EQ(evaluate(web, QStringLiteral("document.documentElement.lang")).toString(),
                      QStringLiteral("zh-CN"));
        }
        // Writing raised no completion of its own: one write per visit.
        QTest::qWait(300);
        EXPECT_EQ(written.count(), 2);
    }
}

TEST(WrittenPagesInTheBrowser, LinksOpenInTheUsersOwnBrowser) {
    testsupport::UrlCatcher catcher(QStringLiteral("https"));
    vantor::WebBrowser web;
    web.resize(500, 300);
    web.show();
    PageWriter writer(&web, LinksPage);
    QObject::connect(&web, &vantor::WebBrowser::DocumentComplete, &writer,
                     &PageWriter::DocumentComplete);
    QSignalSpy written(&writer, &PageWriter::PageWritten);
    web.Navigate2(QStringLiteral("about:blank"));
    ASSERT_TRUE(written.wait(20000));
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(web, QStringLiteral("document.links.length")).toInt(), 29,
                              10000);
    evaluate(web, QStringLiteral("document.links[0].click(); true"));
    QTRY_COMPARE_WITH_TIMEOUT(catcher.urls.size(), 1, 10000);
    EXPECT_EQ(catcher.urls[0], QUrl(QStringLiteral("https://www.sina.com.cn/")));
    EXPECT_EQ(evaluate(web, QStringLiteral("document.links.length")).toInt(), 29); // page stays
}

} // namespace
