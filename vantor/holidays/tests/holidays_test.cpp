#include "holidayfile.h"
#include "holidays.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantor::holidays {
namespace {

std::string S(const QString& s) {
    return s.toStdString();
}

const char* KindName(DayKind kind) {
    switch (kind) {
    case DayKind::Workday:
        return "Workday";
    case DayKind::Weekend:
        return "Weekend";
    case DayKind::DayOff:
        return "DayOff";
    case DayKind::MakeUpWorkday:
        return "MakeUpWorkday";
    case DayKind::Unpublished:
        return "Unpublished";
    }
    return "?";
}

struct Case {
    QDate date;
    DayKind kind;
    const char* name;
};

void ExpectDays(const HolidayTable& table, std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        const DayInfo info = table.lookup(c.date);
        EXPECT_STREQ(KindName(info.kind), KindName(c.kind)) << S(c.date.toString(Qt::ISODate));
        EXPECT_EQ(S(info.name), c.name) << S(c.date.toString(Qt::ISODate));
    }
}

TEST(HolidayTable, EmbeddedArrangements) {
    const HolidayTable table = HolidayTable::Embedded();
    using K = DayKind;
    ExpectDays(
        table,
        {
            // Spring Festival 2026: nine days off, a make-up Saturday before and after.
            {QDate(2026, 2, 13), K::Workday, ""},
            {QDate(2026, 2, 14), K::MakeUpWorkday, "春节"},
            {QDate(2026, 2, 15), K::DayOff, "春节"},
            {QDate(2026, 2, 23), K::DayOff, "春节"},
            {QDate(2026, 2, 24), K::Workday, ""},
            {QDate(2026, 2, 28), K::MakeUpWorkday, "春节"},
            {QDate(2026, 3, 1), K::Weekend, ""},
            // National Day 2026 with its make-up Sunday and Saturday; the Mid-Autumn days before
            // it.
            {QDate(2026, 9, 20), K::MakeUpWorkday, "国庆节"},
            {QDate(2026, 9, 25), K::DayOff, "中秋节"},
            {QDate(2026, 10, 1), K::DayOff, "国庆节"},
            {QDate(2026, 10, 7), K::DayOff, "国庆节"},
            {QDate(2026, 10, 8), K::Workday, ""},
            {QDate(2026, 10, 10), K::MakeUpWorkday, "国庆节"},
            {QDate(2026, 10, 11), K::Weekend, ""},
            // Make-up and days off in December that belong to the next year's 元旦.
            {QDate(2011, 12, 31), K::MakeUpWorkday, "元旦"},
            {QDate(2007, 12, 29), K::MakeUpWorkday, "元旦"},
            {QDate(2007, 12, 30), K::DayOff, "元旦"},
            {QDate(2005, 12, 31), K::MakeUpWorkday, "元旦"},
            // 2020: the Spring Festival extended to 2 February; its make-up Saturday fell away.
            {QDate(2020, 1, 19), K::MakeUpWorkday, "春节"},
            {QDate(2020, 1, 31), K::DayOff, "春节"},
            {QDate(2020, 2, 1), K::DayOff, "春节"},
            {QDate(2020, 2, 2), K::DayOff, "春节"},
            {QDate(2020, 2, 3), K::Workday, ""},
            // A weekend inside a block ("与周末连休") is a day off of it.
            {QDate(2015, 9, 5), K::DayOff, "抗战胜利纪念日"},
            {QDate(2018, 6, 16), K::DayOff, "端午节"},
            // Years without data: nothing is claimed, not even a weekend.
            {QDate(2027, 1, 1), K::Unpublished, ""},
            {QDate(2027, 3, 6), K::Unpublished, ""},
            {QDate(2003, 5, 1), K::Unpublished, ""},
            {QDate(1700, 1, 1), K::Unpublished, ""},
            {QDate(), K::Unpublished, ""},
        });
    EXPECT_TRUE(table.yearKnown(2004));
    EXPECT_TRUE(table.yearKnown(2026));
    EXPECT_FALSE(table.yearKnown(2003));
    EXPECT_FALSE(table.yearKnown(2027));
    EXPECT_EQ(table.knownYears().size(), 23);
}

TEST(HolidayTable, ArrangementOfAYearIncludesItsDecemberDays) {
    const HolidayTable table = HolidayTable::Embedded();
    const QList<HolidayDay> y2008 = table.arrangement(2008);
    ASSERT_GE(y2008.size(), 3);
    EXPECT_EQ(y2008[0], (HolidayDay{QDate(2007, 12, 29), false, QStringLiteral("元旦")}));
    EXPECT_EQ(y2008[1], (HolidayDay{QDate(2007, 12, 30), true, QStringLiteral("元旦")}));
    EXPECT_EQ(y2008[2], (HolidayDay{QDate(2007, 12, 31), true, QStringLiteral("元旦")}));
    for (const HolidayDay& d : table.arrangement(2007))
        EXPECT_NE(d.date.month() * 100 + d.date.day(), 1229) << "2007-12-29 belongs to 2008";
    EXPECT_TRUE(table.arrangement(2027).isEmpty());
}

TEST(HolidayText, NamesTheDay) {
    const HolidayTable table = HolidayTable::Embedded();
    const struct {
        QDate date;
        const char* text;
    } cases[] = {
        {QDate(2026, 10, 1), "国庆节 休"},
        {QDate(2026, 10, 10), "国庆节 调休上班"},
        {QDate(2026, 10, 12), ""},
        {QDate(2026, 10, 11), ""},
        {QDate(2027, 10, 1), "2027年节假日安排尚未公布"},
        {QDate(2003, 10, 1), ""}, // before any data: nothing to say
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(DayText(c.date, table)), c.text);
}

// A configuration folder of the test's own, with the shown table read from it.
class HolidayFilesTest : public ::testing::Test {
protected:
    HolidayFilesTest() : saved_(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit());
        // The test programs' folder is a portable one; this test wants the user's folder.
        SetHolidayFolderSource(
            [this] { return HolidayFolderFor({}, dir_.path(), QStringLiteral("/nonexistent")); });
        previous_ = qInstallMessageHandler(&HolidayFilesTest::Catch);
        warnings().clear();
    }
    ~HolidayFilesTest() override {
        qInstallMessageHandler(previous_);
        qputenv("XDG_CONFIG_HOME", saved_);
        SetHolidayFolderSource({});
        ReloadHolidays();
    }
    void WriteUserFile(const QByteArray& bytes) {
        QDir().mkpath(HolidayFolder());
        QFile file(UserFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static QStringList& warnings() {
        static QStringList list;
        return list;
    }
    static void Catch(QtMsgType, const QMessageLogContext&, const QString& text) {
        warnings() << text;
    }

    QTemporaryDir dir_;
    QByteArray saved_;
    QtMessageHandler previous_ = nullptr;
};

TEST_F(HolidayFilesTest, UserFileReplacesOneYearAndAddsAnother) {
    EXPECT_EQ(S(UserFilePath()), S(dir_.path() + QStringLiteral("/vantor/holidays.json")));
    WriteUserFile(R"({
        "holidays": {"2026-10-01": "National Day,国庆节,3", "2027-01-01": "New Year's Day,元旦,1",
                     "2026-12-31": "New Year's Day,元旦,1", "2027-02-10": "Spring Festival,春节,3"},
        "workdays": {"2026-10-10": "National Day,国庆节,3", "2027-02-06": "Spring Festival,春节,3"},
        "inLieuDays": {}
    })");
    ReloadHolidays();
    EXPECT_TRUE(warnings().isEmpty()) << S(warnings().join(QLatin1Char('\n')));
    using K = DayKind;
    ExpectDays(Holidays(), {
                               {QDate(2026, 2, 16), K::Workday, ""}, // 2026 replaced whole
                               {QDate(2026, 10, 1), K::DayOff, "国庆节"},
                               {QDate(2026, 10, 2), K::Workday, ""},
                               {QDate(2026, 10, 10), K::MakeUpWorkday, "国庆节"},
                               {QDate(2026, 12, 31), K::DayOff, "元旦"}, // belongs to 2027
                               {QDate(2027, 1, 1), K::DayOff, "元旦"},
                               {QDate(2027, 2, 6), K::MakeUpWorkday, "春节"},
                               {QDate(2027, 3, 1), K::Workday, ""},
                               {QDate(2027, 3, 6), K::Weekend, ""},
                               {QDate(2025, 10, 1), K::DayOff, "国庆节"}, // other years stay
                           });
    EXPECT_TRUE(Holidays().yearKnown(2027));
    EXPECT_FALSE(Holidays().yearKnown(2028));
}

TEST_F(HolidayFilesTest, BadUserFilesAreIgnoredWithALine) {
    const struct {
        const char* what;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"not JSON", "holidays: 2027-01-01", "不是有效的 JSON"},
        {"an array", "[]", "不是有效的 JSON"},
        {"no workdays", R"({"holidays": {"2027-01-01": "x,元旦,1"}})", "缺少"},
        {"a date that does not exist",
         R"({"holidays": {"2027-02-30": "x,春节,1"}, "workdays": {}})", "2027-02-30"},
        {"a date in another form", R"({"holidays": {"2027-1-1": "x,元旦,1"}, "workdays": {}})",
         "2027-1-1"},
        {"a day both off and worked",
         R"({"holidays": {"2027-02-06": "x,春节,1"}, "workdays": {"2027-02-06": "x,春节,1"}})",
         "既是放假日又是上班日"},
        {"a make-up workday on a weekday",
         R"({"holidays": {"2027-02-08": "x,春节,1"}, "workdays": {"2027-02-09": "x,春节,1"}})",
         "不是周末"},
        {"a year far off", R"({"holidays": {"3027-01-01": "x,元旦,1"}, "workdays": {}})", "3027"},
        {"no name", R"({"holidays": {"2027-01-01": "New Year"}, "workdays": {}})", "名称"},
        {"5 MB of garbage", QByteArray(5 * 1024 * 1024, '\x9c'), "太大"},
    };
    for (const auto& c : cases) {
        warnings().clear();
        WriteUserFile(c.bytes);
        ReloadHolidays();
        ASSERT_EQ(warnings().size(), 1) << c.what;
        EXPECT_TRUE(warnings()[0].startsWith(UserFilePath())) << c.what;
        EXPECT_TRUE(warnings()[0].contains(QString::fromUtf8(c.reason)))
            << c.what << ": " << S(warnings()[0]);
        EXPECT_EQ(Holidays().lookup(QDate(2026, 10, 1)).kind, DayKind::DayOff) << c.what;
        EXPECT_FALSE(Holidays().yearKnown(2027)) << c.what;
    }
}

TEST(HolidayFolder, PortableFolderOrTheUsersConfiguration) {
    QTemporaryDir plain, portable, dropped;
    QFile(portable.filePath(QStringLiteral("portable"))).open(QIODevice::WriteOnly);
    QFile(dropped.filePath(QStringLiteral("holidays.json"))).open(QIODevice::WriteOnly);
    const QString home = QStringLiteral("/home/u");
    const struct {
        QString appDir, xdg, expected;
    } cases[] = {
        {plain.path(), QStringLiteral("/x/conf"), QStringLiteral("/x/conf/vantor")},
        {plain.path(), QString(), QStringLiteral("/home/u/.config/vantor")},
        {plain.path(), QStringLiteral("relative/conf"), QStringLiteral("/home/u/.config/vantor")},
        {portable.path(), QStringLiteral("/x/conf"), portable.path()},
        {dropped.path(), QStringLiteral("/x/conf"), dropped.path()},
        {QString(), QStringLiteral("/x/conf"), QStringLiteral("/x/conf/vantor")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(HolidayFolderFor(c.appDir, c.xdg, home)), S(c.expected)) << S(c.appDir);
}

TEST(HolidayFile, ReadsTheNamesAndGroupsByArrangementYear) {
    QString error;
    const auto years = ParseHolidayFile(R"({
        "holidays": {"2023-09-29": "Mid-autumn Festival,中秋,1", "2022-12-31": "New Year's Day,元旦,1",
                     "2023-04-05": "Tomb-sweeping Day,清明,1"},
        "workdays": {}})",
                                        &error);
    ASSERT_TRUE(years) << S(error);
    ASSERT_EQ(years->keys(), QList<int>{2023});
    const QList<HolidayDay>& days = years->value(2023);
    ASSERT_EQ(days.size(), 3);
    EXPECT_EQ(days[0], (HolidayDay{QDate(2022, 12, 31), true, QStringLiteral("元旦")}));
    EXPECT_EQ(days[1], (HolidayDay{QDate(2023, 4, 5), true, QStringLiteral("清明节")}));
    EXPECT_EQ(days[2], (HolidayDay{QDate(2023, 9, 29), true, QStringLiteral("中秋节")}));
}

} // namespace
} // namespace vantor::holidays
