#include "trainquery.h"

#include <QUrl>
#include <gtest/gtest.h>

using namespace vantor::train;

namespace {

struct AddressCase {
    const char* name;
    QString departure;
    QString arrival;
    const char* encoding;
    QString query; // what follows the base
};

TEST(QueryAddress, TableOfStationNames) {
    const QString prefix = QStringLiteral("/chaxun/result.asp?txtchufa=");
    const AddressCase cases[] = {
        {"北京 to 上海", QStringLiteral("北京"), QStringLiteral("上海"), "GBK",
         prefix + QStringLiteral("%B1%B1%BE%A9&txtdaoda=%C9%CF%BA%A3")},
        {"UTF-8 service", QStringLiteral("北京"), QStringLiteral("上海"), "UTF-8",
         prefix + QStringLiteral("%E5%8C%97%E4%BA%AC&txtdaoda=%E4%B8%8A%E6%B5%B7")},
        {"outer spaces trimmed, inner kept", QStringLiteral("  北京 西 "),
         QStringLiteral("\t上海\u3000"), "GBK",
         prefix + QStringLiteral("%B1%B1%BE%A9%20%CE%F7&txtdaoda=%C9%CF%BA%A3")},
        {"spaces only", QStringLiteral("   "), QStringLiteral("上海"), "GBK",
         prefix + QStringLiteral("&txtdaoda=%C9%CF%BA%A3")},
        {"both empty", QString(), QString(), "GBK", prefix + QStringLiteral("&txtdaoda=")},
        {"query characters stay inside the name", QStringLiteral("a&txtdaoda=b"),
         QStringLiteral("c#d?e=f+g%h"), "GBK",
         prefix + QStringLiteral("a%26txtdaoda%3Db&txtdaoda=c%23d%3Fe%3Df%2Bg%25h")},
        {"ASCII names unchanged", QStringLiteral("Beijing-West_1.~"), QStringLiteral("SH"), "GBK",
         prefix + QStringLiteral("Beijing-West_1.~&txtdaoda=SH")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QueryAddress(QStringLiteral("http://trains.example"), c.departure, c.arrival,
                               c.encoding),
                  QStringLiteral("http://trains.example") + c.query);
    }
}

TEST(QueryAddress, TheBrowserSendsTheEncodedNamesAsTheyAre) {
    const QString address = QueryAddress(QStringLiteral("http://127.0.0.1:8080"),
                                         QStringLiteral("北&京"), QStringLiteral("上海"));
    const QUrl url = QUrl::fromUserInput(address);
    EXPECT_EQ(
        url.toEncoded(),
        "http://127.0.0.1:8080/chaxun/result.asp?txtchufa=%B1%B1%26%BE%A9&txtdaoda=%C9%CF%BA%A3");
    EXPECT_EQ(url.query(QUrl::FullyEncoded).split(u'&').size(), 2);
}

TEST(QueryAddress, NamesTheEncodingCannotHoldFallBackToUtf8) {
    // A character outside GBK is sent in UTF-8 rather than replaced by '?'.
    EXPECT_EQ(EncodeStation(QStringLiteral("\U0001F686"), "GBK"), QStringLiteral("%F0%9F%9A%86"));
}

TEST(QueryAddress, TheProgramsServiceComesFromTheEnvironment) {
    qputenv("VANTOR_TRAIN_URL", "http://127.0.0.1:9/");
    EXPECT_EQ(
        QueryAddress(QStringLiteral("北京"), QStringLiteral("上海")),
        QStringLiteral(
            "http://127.0.0.1:9/chaxun/result.asp?txtchufa=%B1%B1%BE%A9&txtdaoda=%C9%CF%BA%A3"));
    qunsetenv("VANTOR_TRAIN_URL");
}

} // namespace
