#include "holidayfile.h"
#include "holidayupdate.h"
#include "localhttpserver.h"
#include "streamingserver.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantor::holidays {
namespace {

using testsupport::HttpRequest;
using testsupport::HttpResponse;
using testsupport::LocalHttpServer;

std::string S(const QString& s) {
    return s.toStdString();
}

const QByteArray kOldCopy =
    R"({"holidays": {"2026-10-01": "National Day,国庆节,3"}, "workdays": {}})";
const QByteArray kGood = R"({
    "holidays": {"2027-01-01": "New Year's Day,元旦,1", "2027-02-10": "Spring Festival,春节,3"},
    "workdays": {"2027-02-06": "Spring Festival,春节,3"}})";

class HolidayUpdateTest : public ::testing::Test {
protected:
    HolidayUpdateTest() {
        SetHolidayFolderSource([this] { return dir_.path(); });
        QDir().mkpath(HolidayFolder());
        QFile file(DownloadFilePath());
        file.open(QIODevice::WriteOnly);
        file.write(kOldCopy);
        file.close();
        ReloadHolidays();
    }
    ~HolidayUpdateTest() override {
        SetHolidayFolderSource({});
        ReloadHolidays();
    }
    static QByteArray Copy() {
        QFile file(DownloadFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }

    QTemporaryDir dir_;
};

TEST_F(HolidayUpdateTest, OnlyAGoodFileReplacesTheCopy) {
    QByteArray nonsense = R"({"holidays": {)";
    for (int d = 0; d < 60; ++d) // sixty days off in one year is no arrangement
        nonsense += (d > 0 ? "," : "") +
                    ("\"" + QDate(2027, 3, 1).addDays(d).toString(Qt::ISODate).toLatin1() +
                     "\": \"x,春节,1\"");
    nonsense += "}, \"workdays\": {}}";
    struct Case {
        const char* what;
        HttpResponse response;
        bool ok;
        const char* message;
    };
    HttpResponse missing;
    missing.status = 404;
    missing.reason = "Not Found";
    HttpResponse truncated;
    truncated.raw = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(kGood.size()) +
                    "\r\nConnection: close\r\n\r\n" + kGood.left(kGood.size() / 2);
    HttpResponse garbage;
    garbage.body = QByteArray(3000, '\xfe');
    HttpResponse silent;
    silent.hang = true;
    HttpResponse valid;
    valid.body = kGood;
    HttpResponse duplicate; // form and dates fine, but a day both off and worked
    duplicate.body =
        R"({"holidays": {"2027-02-06": "x,春节,1"}, "workdays": {"2027-02-06": "x,春节,1"}})";
    HttpResponse huge;
    huge.body = QByteArray(3 * 1024 * 1024, ' ');
    HttpResponse badYear;
    badYear.body = nonsense;
    HttpResponse chunked; // the file in three chunks of a chunked body
    chunked.raw = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    for (const QByteArray& part : {kGood.left(10), kGood.mid(10, 100), kGood.mid(110)})
        chunked.raw += QByteArray::number(part.size(), 16) + ";x=1\r\n" + part + "\r\n";
    chunked.raw += "0\r\n\r\n";

    const Case cases[] = {
        {"404", missing, false, "服务器回答 404"},
        {"truncated body", truncated, false, "节假日数据没有更新"},
        {"garbage", garbage, false, "不是有效的 JSON"},
        {"3 MB", huge, false, "太大"},
        {"no answer", silent, false, "服务器没有及时应答"},
        {"a day both off and worked", duplicate, false, "既是放假日又是上班日"},
        {"a year of nonsense", badYear, false, "放假天数"},
        {"chunked", chunked, true, "节假日数据已更新，现有 2027 年的安排。"},
        {"good file", valid, true, "节假日数据已更新，现有 2027 年的安排。"},
    };
    for (const Case& c : cases) {
        LocalHttpServer server([&](const HttpRequest&) { return c.response; });
        HolidayUpdater updater;
        updater.setTimeout(700);
        QSignalSpy finished(&updater, &HolidayUpdater::finished);
        updater.start(server.url(QStringLiteral("/chinese-days.json")));
        EXPECT_TRUE(updater.running()) << c.what;
        EXPECT_EQ(finished.count(), 0) << c.what;
        ASSERT_TRUE(finished.wait(10000)) << c.what;
        EXPECT_FALSE(updater.running());
        EXPECT_EQ(finished[0][0].toBool(), c.ok) << c.what;
        const QString message = finished[0][1].toString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.message))) << c.what << ": " << S(message);
        if (!c.ok) {
            EXPECT_EQ(Copy(), kOldCopy) << c.what;
            EXPECT_FALSE(Holidays().yearKnown(2027)) << c.what;
        }
    }
    EXPECT_EQ(Copy(), kGood);
    EXPECT_EQ(Holidays().lookup(QDate(2027, 2, 6)).kind, DayKind::MakeUpWorkday);
    EXPECT_EQ(Holidays().lookup(QDate(2025, 10, 1)).kind, DayKind::DayOff);
}

TEST_F(HolidayUpdateTest, ABodyThatNeverEndsIsReadOnlyAsFarAsTheLimit) {
    struct Case {
        const char* what;
        QByteArray head;
    };
    const Case cases[] = {
        {"no length", "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n"},
        {"a length it does not keep", "HTTP/1.1 200 OK\r\nContent-Length: 999999999999\r\n\r\n"},
    };
    for (const Case& c : cases) {
        testsupport::StreamingServer server(c.head, QByteArray(4096, ' '));
        HolidayUpdater updater;
        QSignalSpy finished(&updater, &HolidayUpdater::finished);
        updater.start(server.url(QStringLiteral("/chinese-days.json")));
        ASSERT_TRUE(finished.wait(15000)) << c.what;
        EXPECT_FALSE(finished[0][0].toBool()) << c.what;
        EXPECT_EQ(finished[0][1].toString(), QStringLiteral("节假日数据没有更新：下载的文件太大。"))
            << c.what;
        EXPECT_EQ(Copy(), kOldCopy) << c.what;
        // Read as it came and dropped at the limit: beyond the file limit, only what the two
        // ends' kernel buffers hold got out (a client that read on would take in hundreds of MB).
        QTRY_VERIFY_WITH_TIMEOUT(server.clientLeft(), 5000);
        EXPECT_LT(server.bytesSent(), kMaxFileSize + 8 * 1024 * 1024) << c.what;
    }
}

TEST_F(HolidayUpdateTest, NothingListeningFailsWithoutTouchingTheCopy) {
    HolidayUpdater updater;
    QSignalSpy finished(&updater, &HolidayUpdater::finished);
    updater.start(
        QUrl(QStringLiteral("http://127.0.0.1:%1/x.json").arg(testsupport::unusedLocalPort())));
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(finished[0][0].toBool());
    EXPECT_EQ(finished[0][1].toString(), QStringLiteral("节假日数据没有更新：服务器拒绝连接。"));
    EXPECT_EQ(Copy(), kOldCopy);
}

TEST(HolidayAutomaticCheck, RunsFromNovemberWhileNextYearIsUnknown) {
    const HolidayTable table = HolidayTable::Embedded(); // 2004-2026
    const struct {
        QDate today, last;
        bool due;
    } cases[] = {
        {QDate(2026, 10, 31), QDate(), false},            // before November
        {QDate(2026, 11, 1), QDate(), true},              // never checked
        {QDate(2026, 12, 12), QDate(2026, 12, 6), false}, // six days ago
        {QDate(2026, 12, 12), QDate(2026, 12, 5), true},  // a week ago
        {QDate(2026, 12, 12), QDate(2027, 3, 1), true},   // the clock went back
        {QDate(2025, 11, 20), QDate(), false},            // 2026 is known
    };
    for (const auto& c : cases)
        EXPECT_EQ(AutomaticCheckDue(c.today, c.last, table), c.due)
            << S(c.today.toString(Qt::ISODate)) << " " << S(c.last.toString(Qt::ISODate));
}

TEST_F(HolidayUpdateTest, TheDayOfTheLastCheckIsKept) {
    EXPECT_FALSE(LastAutomaticCheck().isValid());
    RecordAutomaticCheck(QDate(2026, 12, 12));
    EXPECT_EQ(LastAutomaticCheck(), QDate(2026, 12, 12));
}

} // namespace
} // namespace vantor::holidays
