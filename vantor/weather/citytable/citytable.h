#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vantor::weather {

// The fixed table of 34 provinces and their 368 cities with the weather service's city codes.
// Both windows that offer a city (the weather tab and the settings dialog) build their lists from
// here, so a city saved by its position in one list is found at the same position in the other.

// The 34 province names in table order, 北京 first and 台湾 last.
const QStringList& ProvinceNames();

// The cities of the province whose name equals `province` exactly (whole text, no trimming, no
// case or width folding), in table order; an empty list for any other text.
QStringList CitiesOf(const QString& province);

// The weather code ("101" + nine digits in all, then "T") of the city selected in a city list:
// `province` is the text of the province box, `position` the selected city's position counted
// from 0, `cityText` the selected city's text. Nothing when the selection names no city of the
// table. The municipalities are recognised by the city's text, every other city by the province
// text and the position.
std::optional<QString> LookupCityCode(const QString& province, int position,
                                      const QString& cityText);

} // namespace vantor::weather
