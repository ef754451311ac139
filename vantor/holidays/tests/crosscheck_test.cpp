// The embedded arrangements against a second, independent data package (holiday-calendar,
// data/CN/<year>.json), over every year both cover. Where the two differ, the embedded table
// follows the State Council's notice of that year; those days are listed here with the reason.

#include "holidays.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <gtest/gtest.h>

namespace vantor::holidays {
namespace {

struct Known {
    const char* date;
    const char* embedded; // "休", "班" or "" for an ordinary day
    const char* why;
};

// Days where the other package is wrong by the notice.
const Known kKnownDifferences[] = {
    {"2004-01-02", "", "2004: 元旦 is one day, 1 January"},
    {"2004-01-03", "", "2004: 元旦 is one day, 1 January"},
    {"2004-04-25", "", "2004: 劳动节 is made up on 8 and 9 May"},
    {"2004-05-09", "班", "2004: 劳动节 is made up on 8 and 9 May"},
    {"2004-09-26", "", "2004: 国庆节 is made up on 9 and 10 October"},
    {"2004-10-10", "班", "2004: 国庆节 is made up on 9 and 10 October"},
    {"2007-12-29", "班", "2008: 元旦 30 December to 1 January, 29 December worked"},
    {"2007-12-30", "休", "2008: 元旦 30 December to 1 January, 29 December worked"},
    {"2007-12-31", "休", "2008: 元旦 30 December to 1 January, 29 December worked"},
    {"2008-05-04", "班", "2008: 劳动节 1 to 3 May, 4 May worked"},
    {"2008-06-07", "休", "2008: 端午节 7 to 9 June, the Saturday is off"},
    {"2008-09-13", "休", "2008: 中秋节 13 to 15 September, the Saturday is off"},
    {"2009-01-04", "班", "2009: 元旦 1 to 3 January, 4 January worked"},
    {"2009-09-27", "班", "2009: 国庆节 1 to 8 October, 27 September worked"},
    {"2011-12-31", "班", "2012: 元旦 1 to 3 January, 31 December worked"},
    {"2015-01-04", "班", "2015: 元旦 1 to 3 January, 4 January worked"},
    {"2016-04-02", "休", "2016: 清明节 4 April with the weekend, nothing made up"},
    {"2018-06-16", "休", "2018: 端午节 18 June with the weekend, nothing made up"},
    {"2018-09-22", "休", "2018: 中秋节 24 September with the weekend, nothing made up"},
    {"2020-02-02", "休", "2020: the Spring Festival extended to 2 February"},
};

const char* Mark(DayKind kind) {
    return kind == DayKind::DayOff ? "休" : kind == DayKind::MakeUpWorkday ? "班" : "";
}

TEST(HolidayCrossCheck, EmbeddedDataAgreesWithASecondPackage) {
    const QDir dir(QStringLiteral(VANTOR_CROSSCHECK_DIR));
    ASSERT_TRUE(dir.exists()) << VANTOR_CROSSCHECK_DIR
                              << " is missing: scripts/setup installs it with npm";
    const HolidayTable table = HolidayTable::Embedded();
    QMap<QString, QString> known;
    for (const Known& k : kKnownDifferences)
        known.insert(QString::fromLatin1(k.date), QString::fromUtf8(k.embedded));

    QMap<QDate, QString> other;
    int years = 0;
    for (int year = 2004; year <= 2026; ++year) {
        QFile file(dir.filePath(QStringLiteral("%1.json").arg(year)));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        ++years;
        const QJsonArray dates = QJsonDocument::fromJson(file.readAll())
                                     .object()
                                     .value(QStringLiteral("dates"))
                                     .toArray();
        ASSERT_FALSE(dates.isEmpty()) << year;
        for (const QJsonValue& v : dates) {
            const QJsonObject o = v.toObject();
            const QDate date =
                QDate::fromString(o.value(QStringLiteral("date")).toString(), Qt::ISODate);
            ASSERT_TRUE(date.isValid());
            const QString type = o.value(QStringLiteral("type")).toString();
            other.insert(date, type == QStringLiteral("public_holiday") ? QStringLiteral("休")
                                                                        : QStringLiteral("班"));
        }
    }
    EXPECT_EQ(years, 23);

    // Every day either package marks, from 2004 to 2026.
    QList<QDate> days = other.keys();
    for (int year = 2004; year <= 2026; ++year) {
        for (const HolidayDay& d : table.arrangement(year))
            days << d.date;
    }
    int compared = 0;
    for (const QDate& date : days) {
        if (date < QDate(2004, 1, 1) || date > QDate(2026, 12, 31))
            continue;
        ++compared;
        const DayInfo info = table.lookup(date);
        const QString ours = QString::fromUtf8(Mark(info.kind));
        const QString key = date.toString(Qt::ISODate);
        // A weekend day inside a block that only one package marks 休 is the same rest day.
        const bool restEither = (info.kind == DayKind::Weekend && other.value(date) == "休") ||
                                (ours == "休" && !other.contains(date) && date.dayOfWeek() >= 6);
        if (known.contains(key)) {
            EXPECT_EQ(ours.toStdString(), known.value(key).toStdString()) << key.toStdString();
        } else if (!restEither) {
            EXPECT_EQ(ours.toStdString(), other.value(date).toStdString()) << key.toStdString();
        }
    }
    EXPECT_GT(compared, 700);
}

} // namespace
} // namespace vantor::holidays
