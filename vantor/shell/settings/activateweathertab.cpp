#include "activateweathertab.h"

#include "citytable.h"
#include "datafolder.h"
#include "settingsfile.h"
#include "weathertab.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <optional>

namespace vantor::settings {

namespace {

// What applying the lines one by one would leave behind, worked out without touching the tab:
// every "province=" line refills the city list and drops the selection, every "city=" line
// selects a position of the list shown at that moment (a city page opens) or, outside the
// list, selects nothing. Only the end state matters: the last province, the selection left in
// its list, and the last page opened, wherever in the file it was chosen.
class WeatherLineResult {
public:
    WeatherLineResult(QString shownProvince, QStringList shownCities)
        : shownProvince_(std::move(shownProvince)), shownCities_(std::move(shownCities)),
          cityCount_(shownCities_.size()) {}

    void Apply(const WeatherLine& line) {
        if (line.kind == WeatherLine::Kind::Province) {
            if (!province_ || *province_ != line.province)
                cityCount_ = weather::CitiesOf(line.province).size();
            province_ = line.province;
            cityLineSinceProvince_ = false;
            selected_ = -1;
            return;
        }
        cityLineSinceProvince_ = true;
        const int position = line.city.value_or(-1);
        if (position < 0 || position >= cityCount_) {
            selected_ = -1;
            return;
        }
        selected_ = position;
        page_ = Page{province_, position};
    }

    // Brings the tab to that state with at most one page opened.
    void ApplyTo(weather::WeatherTab& tab) const {
        const bool pageIsSelection = page_ && selected_ >= 0;
        if (page_ && !pageIsSelection) {
            // The page comes from a list that a later line replaced or left unselected.
            const QString province = page_->province.value_or(shownProvince_);
            const QString city = page_->province
                                     ? weather::CitiesOf(*page_->province).value(page_->position)
                                     : shownCities_.value(page_->position);
            tab.ShowCityPage(province, page_->position, city);
        }
        if (province_)
            tab.SetProvinceText(*province_);
        if (pageIsSelection)
            tab.SelectCity(selected_);
        else if (cityLineSinceProvince_)
            tab.SelectCity(-1);
    }

private:
    struct Page {
        std::optional<QString> province; // none: the list shown before the file was read
        int position;
    };

    QString shownProvince_;
    QStringList shownCities_;
    std::optional<QString> province_;
    qsizetype cityCount_;
    bool cityLineSinceProvince_ = false;
    int selected_ = -1;
    std::optional<Page> page_;
};

} // namespace

void ActivateWeatherTab(vantor::weather::WeatherTab& tab, const QString& programFolder) {
    const QString folder = programFolder.isEmpty() ? vantor::SettingsFolder() : programFolder;
    const QString path = folder + QLatin1String(kSettingsFileName);
    QFile file(path);
    const QFileInfo info(path);
    const bool tooLarge = info.isFile() && info.size() > kMaxWeatherFileBytes;
    if (!info.isFile() || tooLarge || !file.open(QIODevice::ReadOnly)) {
        if (tooLarge)
            std::fprintf(stderr, "Vantor: %s is larger than %lld bytes and is not read\n",
                         qPrintable(path), static_cast<long long>(kMaxWeatherFileBytes));
        else if (QFileInfo::exists(path))
            std::fprintf(stderr, "Vantor: %s cannot be read: %s\n", qPrintable(path),
                         qPrintable(file.errorString()));
        // First run: the first province, its cities, none selected, the page left as it was.
        tab.SelectProvince(0);
        return;
    }
    WeatherLineResult result(tab.ProvinceText(), tab.CityTexts());
    ReadWeatherLines(file, [&result](const WeatherLine& line) { result.Apply(line); });
    result.ApplyTo(tab);
}

} // namespace vantor::settings
