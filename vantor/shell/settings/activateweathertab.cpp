#include "activateweathertab.h"

#include "datafolder.h"
#include "settingsfile.h"
#include "weathertab.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace vantor::settings {

void ActivateWeatherTab(vantor::weather::WeatherTab& tab, const QString& programFolder) {
    const QString folder = programFolder.isEmpty() ? vantor::SettingsFolder() : programFolder;
    const QString path = folder + QLatin1String(kSettingsFileName);
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        if (QFileInfo::exists(path))
            std::fprintf(stderr, "Vantor: %s cannot be read: %s\n", qPrintable(path),
                         qPrintable(file.errorString()));
        // First run: the first province, its cities, none selected, the page left as it was.
        tab.SelectProvince(0);
        return;
    }
    ReadWeatherLines(file, [&tab](const WeatherLine& line) {
        if (line.kind == WeatherLine::Kind::Province)
            tab.SetProvinceText(line.province);
        else
            tab.SelectCity(line.city.value_or(-1));
    });
}

} // namespace vantor::settings
