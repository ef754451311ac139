// The main window's time sync, train tab, written pages and help menu, wired to their classes.
// Every outside service is a server on 127.0.0.1; the clock is a fake. Needs an X server.
#include "fakesystemclock.h"
#include "localhttpserver.h"
#include "mainfrm.h"
#include "messages.h"
#include "shell.h"
#include "timesynccontroller.h"
#include "trainfrm.h"
#include "webbrowser.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

using testsupport::HttpRequest;
using testsupport::HttpResponse;
using testsupport::LocalHttpServer;
using vantor::mainfrm;

namespace {

int linkCount(vantor::WebBrowser* browser) {
    std::optional<int> count;
    browser->RunJavaScript(QStringLiteral("document.links.length"),
                           [&](const QVariant& v) { count = v.toInt(); });
    return QTest::qWaitFor([&] { return count.has_value(); }, 10000) ? *count : -1;
}

struct MainWindowWiring : testing::Test {
    LocalHttpServer server{[this](const HttpRequest& r) {
        if (r.target.startsWith("/static/time/")) {
            HttpResponse t = HttpResponse::html("time");
            t.headers.append(
                qMakePair(QByteArray("Date"), QByteArray("Sun, 06 Dec 2026 16:15:49 GMT")));
            t.hang = holdTime;
            return t;
        }
        return HttpResponse::html("<html><body>page</body></html>");
    }};
    bool holdTime = false;
    vantor::Shell shell;
    QList<vantor::MessageRecord> messages;
    vantor::timesync::FakeSystemClock clock;

    void SetUp() override {
        vantor::SetMessageSink([this](const vantor::MessageRecord& m) { messages.append(m); });
        for (const char* name : {"VANTOR_TIME_URL", "VANTOR_TRAIN_URL", "VANTOR_SITE_URL"})
            qputenv(name, server.url().toString().toUtf8());
        vantor::train::BindForms();
    }
    void TearDown() override {
        if (auto* form = vantor::train::trainfrm::Instance())
            delete form;
        vantor::SetMessageSink({});
        for (const char* name : {"VANTOR_TIME_URL", "VANTOR_TRAIN_URL", "VANTOR_SITE_URL"})
            qunsetenv(name);
    }

    mainfrm* open() {
        mainfrm* w = shell.ShowMain();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        w->TimeSync()->setClock(&clock);
        w->TimeSync()->setAddress(vantor::timesync::TimeAddress());
        return w;
    }

    bool served(const QByteArray& target) {
        return QTest::qWaitFor(
            [&] {
                for (const auto& r : server.requests())
                    if (r.target == target)
                        return true;
                return false;
            },
            20000);
    }
};

TEST_F(MainWindowWiring, TimeSyncFromTheButtonAndTheMenu) {
    mainfrm* w = open();
    holdTime = true;
    w->TimeSync()->setTimeout(std::chrono::milliseconds(500));
    QSignalSpy done(w->TimeSync(), &vantor::timesync::TimeSyncController::finished);
    QTest::mouseClick(w->cmdCheckTime, Qt::LeftButton);
    EXPECT_FALSE(w->cmdCheckTime->isEnabled());
    w->mnupctime->trigger(); // does nothing while the run is open
    ASSERT_TRUE(done.wait(5000));
    EXPECT_TRUE(w->cmdCheckTime->isEnabled());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, QStringLiteral("网络连接失败!"));
    EXPECT_EQ(server.requests().size(), 1);

    holdTime = false;
    messages.clear();
    w->mnupctime->trigger();
    ASSERT_TRUE(done.wait(5000));
    ASSERT_EQ(clock.requests.size(), 1);
    EXPECT_EQ(clock.requests[0], (vantor::timesync::UtcTime{2026, 12, 6, 16, 15, 49}));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("网络校时成功!\n当前时间:")));
    EXPECT_TRUE(w->cmdCheckTime->isEnabled());
}

TEST_F(MainWindowWiring, TrainTabQueriesIntoTheTimetableWindow) {
    mainfrm* w = open();
    w->SSTab1->setCurrentIndex(mainfrm::TrainTab);
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, QStringLiteral("请输入出发站和终点站！"));
    w->txtstart->setText(QStringLiteral(" 北京"));
    w->txtstop->setText(QStringLiteral("上海 "));
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    ASSERT_NE(vantor::train::trainfrm::Instance(), nullptr);
    EXPECT_TRUE(served("/chaxun/result.asp?txtchufa=%B1%B1%BE%A9&txtdaoda=%C9%CF%BA%A3"));
}

TEST_F(MainWindowWiring, LinksAndDownloadTabsAreWrittenAtEveryVisit) {
    mainfrm* w = open();
    struct Case {
        int tab;
        vantor::WebBrowser* browser;
        int links;
    };
    for (const Case& c :
         {Case{mainfrm::LinksTab, w->web1, 29}, Case{mainfrm::DownloadsTab, w->web2, 7}}) {
        for (int visit = 0; visit < 2; ++visit) {
            w->SSTab1->setCurrentIndex(mainfrm::CalendarTab);
            w->SSTab1->setCurrentIndex(c.tab);
            QTRY_COMPARE_WITH_TIMEOUT(linkCount(c.browser), c.links, 20000);
            EXPECT_FALSE(c.browser->BodyScroll());
        }
    }
}

TEST_F(MainWindowWiring, HelpAndCheckMenus) {
    mainfrm* w = open();
    w->mnuabout->trigger();
    w->mnudeclare->trigger();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].title, QStringLiteral("About"));
    EXPECT_EQ(messages[1].title, QStringLiteral("声明"));

    w->mnucheckcar->trigger();
    auto* form = vantor::train::trainfrm::Instance();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(served("/checkcar.html"));
    w->mnuupdate->trigger();
    EXPECT_EQ(vantor::train::trainfrm::Instance(), form);
    EXPECT_TRUE(served("/down/62/20101213203022.htm"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("火车时刻查询"));
}

} // namespace
