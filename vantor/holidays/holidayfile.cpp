#include "holidayfile.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>

namespace vantor::holidays {

namespace {

// More than this many days off in one year's arrangement is not an arrangement (the most so
// far is 2020's, with the Spring Festival extended).
constexpr int kMaxDaysOffPerYear = 45;
constexpr int kMaxNameLength = 40;

bool Fail(QString* error, const QString& why) {
    if (error)
        *error = why;
    return false;
}

bool ReadDays(const QJsonObject& object, bool dayOff, QMap<QDate, HolidayDay>& days,
              QString* error) {
    static const QRegularExpression kDatePattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString key = it.key();
        const QDate date = QDate::fromString(key, Qt::ISODate);
        if (!kDatePattern.match(key).hasMatch() || !date.isValid())
            return Fail(error, QStringLiteral("日期“%1”无效。").arg(key.left(20)));
        if (date.year() < HolidayTable::kFirstYear || date.year() > HolidayTable::kLastYear)
            return Fail(error, QStringLiteral("年份 %1 不在合理范围内。").arg(date.year()));
        if (!it.value().isString())
            return Fail(error, QStringLiteral("%1 的说明无效。").arg(key));
        const QStringList fields = it.value().toString().split(QLatin1Char(','));
        const QString name = fields.size() >= 2 ? fields[1].trimmed() : QString();
        if (name.isEmpty() || name.size() > kMaxNameLength)
            return Fail(error, QStringLiteral("%1 的节日名称无效。").arg(key));
        if (!dayOff && date.dayOfWeek() < 6)
            return Fail(error, QStringLiteral("%1 不是周末，不能是调休上班日。").arg(key));
        const auto found = days.constFind(date);
        if (found != days.constEnd()) {
            if (found->dayOff != dayOff)
                return Fail(error, QStringLiteral("%1 既是放假日又是上班日。").arg(key));
            return Fail(error, QStringLiteral("%1 出现了两次。").arg(key));
        }
        days.insert(date, HolidayDay{date, dayOff, DisplayName(name)});
    }
    return true;
}

} // namespace

int ArrangementYear(const QDate& date, const QString& name) {
    return date.month() == 12 && name == QStringLiteral("元旦") ? date.year() + 1 : date.year();
}

QString DisplayName(const QString& name) {
    static const QMap<QString, QString> kNames = {
        {QStringLiteral("清明"), QStringLiteral("清明节")},
        {QStringLiteral("端午"), QStringLiteral("端午节")},
        {QStringLiteral("中秋"), QStringLiteral("中秋节")},
        {QStringLiteral("中国人民抗日战争暨世界反法西斯战争胜利70周年纪念日"),
         QStringLiteral("抗战胜利纪念日")},
    };
    return kNames.value(name, name);
}

std::optional<HolidayYears> ParseHolidayFile(const QByteArray& bytes, QString* error) {
    if (bytes.size() > kMaxFileSize) {
        Fail(error, QStringLiteral("文件太大（%1 字节）。").arg(bytes.size()));
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        Fail(error, QStringLiteral("不是有效的 JSON 数据。"));
        return std::nullopt;
    }
    const QJsonObject root = doc.object();
    if (!root.value(QStringLiteral("holidays")).isObject() ||
        !root.value(QStringLiteral("workdays")).isObject()) {
        Fail(error, QStringLiteral("缺少 holidays 或 workdays 部分。"));
        return std::nullopt;
    }
    QMap<QDate, HolidayDay> days;
    if (!ReadDays(root.value(QStringLiteral("holidays")).toObject(), true, days, error) ||
        !ReadDays(root.value(QStringLiteral("workdays")).toObject(), false, days, error))
        return std::nullopt;

    HolidayYears years;
    for (const HolidayDay& day : days) // date order
        years[ArrangementYear(day.date, day.name)].append(day);
    if (years.isEmpty()) {
        Fail(error, QStringLiteral("文件里没有任何一年的安排。"));
        return std::nullopt;
    }
    for (auto it = years.begin(); it != years.end(); ++it) {
        const auto off =
            std::count_if(it->begin(), it->end(), [](const HolidayDay& d) { return d.dayOff; });
        QString why;
        if (off == 0)
            why = QStringLiteral("%1 年只有上班日，没有放假日。").arg(it.key());
        else if (off > kMaxDaysOffPerYear)
            why = QStringLiteral("%1 年的放假天数（%2 天）不合理。").arg(it.key()).arg(off);
        if (!why.isEmpty()) {
            Fail(error, why);
            return std::nullopt;
        }
    }
    return years;
}

} // namespace vantor::holidays
