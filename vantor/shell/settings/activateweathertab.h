#pragma once

#include <QString>
#include <QtGlobal>

namespace vantor::weather {
class WeatherTab;
}

namespace vantor::settings {

// A Setting.ini larger than this is no file the dialog wrote; it is not read.
inline constexpr qint64 kMaxWeatherFileBytes = 1024 * 1024;

// Applies the saved weather default to the main window's weather tab, each time the tab becomes
// current. With Setting.ini in `programFolder` (default: vantor::SettingsFolder), the tab ends as if its lines
// were applied in file order: a "province=" line sets the province box's text (refilling the
// city list), a "city=" line selects that position of whatever city list is shown (showing its
// page); a position that is no number or not in the list selects nothing. The end state is
// worked out first and applied once, so at most one page is opened however long the file is.
// Without the file, or with one over kMaxWeatherFileBytes (told on standard error): 北京, no
// city, no page.
void ActivateWeatherTab(vantor::weather::WeatherTab& tab, const QString& programFolder = {});

} // namespace vantor::settings
