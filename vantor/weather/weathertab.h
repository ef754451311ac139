#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

class QComboBox;
class QListWidget;

namespace vantor {
class WebBrowser;
}

namespace vantor::weather {

// Adds the 34 province names to `box` in table order and leaves nothing selected.
void FillProvinceBox(QComboBox* box);

// Empties `list`, then adds the cities of the province whose name equals `province` exactly.
// Nothing is selected afterwards.
void FillCityList(const QString& province, QListWidget* list);

// The path and query of a city's weather page, to be put after the service's address.
inline constexpr auto kWeatherPagePath = "/m/pn11/weather.htm?id=";

// The weather tab of the main window: the province box `Combo1`, the city list `List1` and the
// browser `web`, which the main window owns and hands over. Editing or picking a province
// refills the city list; selecting a city looks up its code and shows its weather page.
class WeatherTab : public QObject {
    Q_OBJECT
public:
    // `web` may be null where no page is to be shown (WeatherPageRequested still tells).
    WeatherTab(QComboBox* Combo1, QListWidget* List1, vantor::WebBrowser* web,
               QObject* parent = nullptr);

    // Start-up: the province names into Combo1, nothing selected, List1 empty.
    void FillProvinceBox();

    // The code of the last city a lookup found; empty until then.
    QString CurrentCityCode() const { return currentCityCode_; }

    // The weather page for CurrentCityCode().
    QString WeatherPageAddress() const;

    // What restoring the saved default does to the tab. Setting the province text refills the
    // city list (also when the text is already there, so a city picked meanwhile is dropped).
    void SetProvinceText(const QString& text);
    // Makes entry `index` of Combo1 current and refills the city list as a pick would.
    void SelectProvince(int index);
    // Selects the city at `position`, which looks it up and shows its page. A position that is
    // not in the list selects nothing and shows nothing; false then.
    bool SelectCity(int position);
    // What the tab shows now: the province box's text and the city list's entries.
    QString ProvinceText() const;
    QStringList CityTexts() const;
    // Looks up the city `city` at `position` of the list of `province` and shows its page, as
    // choosing it would, but selects nothing: for a page chosen by an earlier state of the tab.
    void ShowCityPage(const QString& province, int position, const QString& city);

    // The handlers of the tab's controls.
    void Combo1_Change();
    void Combo1_Click();
    void List1_Click();
    void ShowWeatherPage();
    void web_DocumentComplete(vantor::WebBrowser* browser, const QUrl& address);

signals:
    // Raised by ShowWeatherPage with the address it opens.
    void WeatherPageRequested(const QString& address);

private:
    void onSelectionChanged();

    QComboBox* Combo1_;
    QListWidget* List1_;
    vantor::WebBrowser* web_;
    QString currentCityCode_;
};

} // namespace vantor::weather
