#include "webaddresses.h"

#include <QByteArray>

namespace vantor::web {

namespace {
constexpr auto kWeatherBase = "http://m.weather.com.cn";
constexpr auto kTrainBase = "https://www.huochepiao.com";
constexpr auto kTicketUrl = "https://www.12306.cn/";
constexpr auto kTimeBase = "http://www.beijing-time.org";
constexpr auto kSiteBase = "https://www.pellmar.cn";
constexpr auto kHolidaysUrl = "https://cdn.jsdelivr.net/npm/chinese-days/dist/chinese-days.json";

QString fromEnv(const char* name, const char* fallback) {
    const QByteArray value = qgetenv(name);
    QString base = QString::fromUtf8(value.isEmpty() ? QByteArray(fallback) : value);
    while (base.endsWith(u'/') && !base.endsWith(QStringLiteral("//")))
        base.chop(1);
    return base;
}
} // namespace

QString WeatherBase() {
    return fromEnv("VANTOR_WEATHER_URL", kWeatherBase);
}
QString TrainBase() {
    return fromEnv("VANTOR_TRAIN_URL", kTrainBase);
}
QString TicketUrl() {
    const QByteArray value = qgetenv("VANTOR_TICKET_URL");
    return value.isEmpty() ? QString::fromLatin1(kTicketUrl) : QString::fromUtf8(value);
}
QString TimeBase() {
    return fromEnv("VANTOR_TIME_URL", kTimeBase);
}
QString SiteBase() {
    return fromEnv("VANTOR_SITE_URL", kSiteBase);
}
QString HolidaysUrl() {
    const QByteArray value = qgetenv("VANTOR_HOLIDAYS_URL");
    return value.isEmpty() ? QString::fromLatin1(kHolidaysUrl) : QString::fromUtf8(value);
}
QString SiteAddress() {
    return QString::fromLatin1(kSiteBase);
}

} // namespace vantor::web
