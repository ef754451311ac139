#pragma once

#include <QString>

namespace vantor::weather {
class WeatherTab;
}

namespace vantor::settings {

// Applies the saved weather default to the main window's weather tab, each time the tab becomes
// current. With Setting.ini in `programFolder` (default: vantor::SettingsFolder), its lines are
// applied in file order: a "province=" line sets the province box's text (refilling the city
// list), a "city=" line selects that position of whatever city list is shown (showing its page);
// a position that is no number or not in the list selects nothing. Without the file: 北京, no
// city, no page.
void ActivateWeatherTab(vantor::weather::WeatherTab& tab, const QString& programFolder = {});

} // namespace vantor::settings
