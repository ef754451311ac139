// "更新节假日数据" and the automatic check, against a data server of the test's own on 127.0.0.1.
#include "holidays.h"
#include "localhttpserver.h"
#include "menucommands.h"
#include "messages.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using testsupport::HttpRequest;
using testsupport::HttpResponse;
using testsupport::LocalHttpServer;
namespace holidays = vantor::holidays;

namespace {

const QByteArray kData = R"({
    "holidays": {"2027-01-01": "New Year's Day,元旦,1", "2027-02-10": "Spring Festival,春节,3"},
    "workdays": {"2027-02-06": "Spring Festival,春节,3"}})";

struct HolidayMenu : testing::Test {
    QTemporaryDir config;
    int status = 200;
    LocalHttpServer server{[this](const HttpRequest&) {
        HttpResponse r;
        r.status = status;
        r.reason = status == 200 ? "OK" : "Not Found";
        r.body = status == 200 ? kData : QByteArray("missing");
        return r;
    }};
    QList<vantor::MessageRecord> messages;

    void SetUp() override {
        holidays::SetHolidayFolderSource([this] { return config.path(); });
        qputenv("VANTOR_HOLIDAYS_URL", server.url(QStringLiteral("/data.json")).toEncoded());
        vantor::SetMessageSink([this](const vantor::MessageRecord& m) { messages.append(m); });
        holidays::ReloadHolidays();
    }
    void TearDown() override {
        vantor::SetMessageSink({});
        qunsetenv("VANTOR_HOLIDAYS_URL");
        holidays::SetHolidayFolderSource({});
        holidays::ReloadHolidays();
    }
    bool copyExists() const { return QFile::exists(holidays::DownloadFilePath()); }
};

TEST_F(HolidayMenu, TheUserIsToldHowTheUpdateWent) {
    status = 404;
    vantor::pages::UpdateHolidays(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }, 10000));
    EXPECT_EQ(messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(messages[0].text, QStringLiteral("节假日数据没有更新：服务器回答 404。"));
    EXPECT_FALSE(copyExists());
    EXPECT_FALSE(holidays::Holidays().yearKnown(2027));

    status = 200;
    messages.clear();
    vantor::pages::UpdateHolidays(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }, 10000));
    EXPECT_EQ(messages[0].text, QStringLiteral("节假日数据已更新，现有 2027 年的安排。"));
    EXPECT_TRUE(copyExists());
    EXPECT_TRUE(holidays::Holidays().yearKnown(2027));
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(HolidayMenu, TheAutomaticCheckIsSilentAndWeekly) {
    vantor::pages::CheckHolidaysAutomatically(QDate(2026, 10, 31)); // not yet November
    QTest::qWait(50);
    EXPECT_TRUE(server.requests().isEmpty());

    status = 404; // a failure says nothing and still counts as this week's check
    vantor::pages::CheckHolidaysAutomatically(QDate(2026, 11, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, 10000));
    QTest::qWait(100);
    vantor::pages::CheckHolidaysAutomatically(QDate(2026, 11, 8));
    QTest::qWait(100);
    EXPECT_EQ(server.requests().size(), 1);

    status = 200;
    vantor::pages::CheckHolidaysAutomatically(QDate(2026, 11, 9));
    ASSERT_TRUE(QTest::qWaitFor([&] { return holidays::Holidays().yearKnown(2027); }, 10000));
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_TRUE(messages.isEmpty());

    // With next year known there is nothing to look for.
    vantor::pages::CheckHolidaysAutomatically(QDate(2026, 11, 30));
    QTest::qWait(100);
    EXPECT_EQ(server.requests().size(), 2);
}

} // namespace
