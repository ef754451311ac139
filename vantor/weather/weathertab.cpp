#include "weathertab.h"

#include "citytable.h"
#include "webaddresses.h"
#include "webbrowser.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>

namespace vantor::weather {

void FillProvinceBox(QComboBox* box) {
    box->addItems(ProvinceNames());
    // An editable box makes its first item current when it gets items; start with none.
    box->setCurrentIndex(-1);
}

void FillCityList(const QString& province, QListWidget* list) {
    list->clear();
    list->addItems(CitiesOf(province));
    list->setCurrentRow(-1);
    list->clearSelection();
}

WeatherTab::WeatherTab(QComboBox* Combo1, QListWidget* List1, vantor::WebBrowser* web,
                       QObject* parent)
    : QObject(parent), Combo1_(Combo1), List1_(List1), web_(web) {
    // The province box takes any text; the city list follows the text exactly as typed, so
    // neither inline completion nor adding typed names to the box may change it.
    Combo1_->setEditable(true);
    Combo1_->setInsertPolicy(QComboBox::NoInsert);
    Combo1_->setCompleter(nullptr);
    List1_->setSelectionMode(QAbstractItemView::SingleSelection);

    connect(Combo1_, &QComboBox::editTextChanged, this, &WeatherTab::Combo1_Change);
    connect(Combo1_, &QComboBox::activated, this, &WeatherTab::Combo1_Click);
    // A city counts as chosen when it becomes selected, by a click, the keyboard or the
    // program; the list merely getting focus (which moves its cursor) chooses nothing.
    connect(List1_, &QListWidget::itemSelectionChanged, this, &WeatherTab::onSelectionChanged);
    if (web_)
        connect(web_, &vantor::WebBrowser::DocumentComplete, this,
                &WeatherTab::web_DocumentComplete);
}

void WeatherTab::FillProvinceBox() {
    const QSignalBlocker blocker(Combo1_);
    weather::FillProvinceBox(Combo1_);
    List1_->clear();
}

QString WeatherTab::WeatherPageAddress() const {
    return vantor::web::WeatherBase() + QLatin1String(kWeatherPagePath) + currentCityCode_;
}

void WeatherTab::SetProvinceText(const QString& text) {
    if (Combo1_->currentText() == text)
        Combo1_Change();
    else
        Combo1_->setEditText(text); // runs Combo1_Change
}

void WeatherTab::SelectProvince(int index) {
    Combo1_->setCurrentIndex(index);
    Combo1_Click();
}

bool WeatherTab::SelectCity(int position) {
    if (position < 0 || position >= List1_->count()) {
        List1_->clearSelection();
        return false;
    }
    if (List1_->item(position)->isSelected())
        List1_Click(); // already selected: choosing it again still shows its page
    else
        List1_->setCurrentRow(position); // runs List1_Click
    return true;
}

QString WeatherTab::ProvinceText() const {
    return Combo1_->currentText();
}

QStringList WeatherTab::CityTexts() const {
    QStringList cities;
    for (int i = 0; i < List1_->count(); ++i)
        cities.append(List1_->item(i)->text());
    return cities;
}

void WeatherTab::ShowCityPage(const QString& province, int position, const QString& city) {
    if (const auto code = LookupCityCode(province, position, city))
        currentCityCode_ = *code;
    ShowWeatherPage();
}

void WeatherTab::Combo1_Change() {
    FillCityList(Combo1_->currentText(), List1_);
}

void WeatherTab::Combo1_Click() {
    FillCityList(Combo1_->currentText(), List1_);
}

void WeatherTab::onSelectionChanged() {
    if (!List1_->selectedItems().isEmpty())
        List1_Click();
}

void WeatherTab::List1_Click() {
    const QList<QListWidgetItem*> selected = List1_->selectedItems();
    const int position = selected.isEmpty() ? -1 : List1_->row(selected.first());
    const QString city = selected.isEmpty() ? QString() : selected.first()->text();
    if (const auto code = LookupCityCode(Combo1_->currentText(), position, city))
        currentCityCode_ = *code;
    // Found or not, the page is (re)opened: with the previous code, or with none at all.
    ShowWeatherPage();
}

void WeatherTab::ShowWeatherPage() {
    const QString address = WeatherPageAddress();
    if (web_)
        web_->Navigate2(address);
    emit WeatherPageRequested(address);
}

void WeatherTab::web_DocumentComplete(vantor::WebBrowser* browser, const QUrl&) {
    // Only the page itself, never a frame inside it, loses its scroll bars.
    if (browser == web_)
        web_->SetBodyScroll(false);
}

} // namespace vantor::weather
