// The weather tab visited with Setting.ini files of growing size: the time until the tab has
// settled, and how many pages it asked for. For comparison, the same files applied line by line
// (every "province=" refilling the list, every "city=" opening a page), as it once was done.
#include "activateweathertab.h"
#include "settingsfile.h"
#include "weathertabwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QByteArray Pairs(int count) {
    QStringEncoder gbk("GBK");
    const QByteArray hunan = gbk.encode(QStringLiteral("湖南"));
    const QByteArray fujian = gbk.encode(QStringLiteral("福建"));
    QByteArray file = "Autostart=0\r\n";
    for (int i = 0; i < count; ++i)
        file += "province=" + (i % 2 ? hunan : fujian) + "\r\ncity=" + QByteArray::number(i % 9) +
                "\r\n";
    return file;
}

struct Figure {
    double ms;
    qsizetype pages;
};

template <typename Visit> Figure Measure(Visit visit) {
    weathertest::WeatherTabWindow w(false);
    QSignalSpy pages(&w.tab, &vantor::weather::WeatherTab::WeatherPageRequested);
    QElapsedTimer timer;
    timer.start();
    visit(w.tab);
    QCoreApplication::processEvents();
    return {timer.nsecsElapsed() / 1e6, pages.count()};
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("VANTOR_WEATHER_URL", "http://127.0.0.1:9");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    const QString path = folder + QLatin1String(vantor::settings::kSettingsFileName);

    std::printf("%-10s %10s %14s %7s %16s %7s\n", "pairs", "bytes", "visit ms", "pages",
                "line by line ms", "pages");
    for (const int count : {1, 1000, 45000, 300000}) {
        const QByteArray bytes = Pairs(count);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
        file.close();
        std::fflush(stdout);
        const Figure once = Measure([&](vantor::weather::WeatherTab& tab) {
            vantor::settings::ActivateWeatherTab(tab, folder);
        });
        std::printf("%-10d %10lld %14.1f %7lld", count, static_cast<long long>(bytes.size()),
                    once.ms, static_cast<long long>(once.pages));
        if (bytes.size() <= vantor::settings::kMaxWeatherFileBytes) {
            const Figure slow = Measure([&](vantor::weather::WeatherTab& tab) {
                QFile in(path);
                in.open(QIODevice::ReadOnly);
                vantor::settings::ReadWeatherLines(in, [&](const vantor::settings::WeatherLine& l) {
                    if (l.kind == vantor::settings::WeatherLine::Kind::Province)
                        tab.SetProvinceText(l.province);
                    else
                        tab.SelectCity(l.city.value_or(-1));
                });
            });
            std::printf(" %16.1f %7lld\n", slow.ms, static_cast<long long>(slow.pages));
        } else {
            std::printf(" %16s %7s\n", "(not read)", "-");
        }
    }
    return 0;
}
