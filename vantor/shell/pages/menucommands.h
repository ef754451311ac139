#pragma once

#include <QString>

#include <functional>

class QDate;
class QWidget;

namespace vantor::pages {

// The menu commands that belong to no other window.

// "关于": the about box, title "About", information icon.
void ShowAbout(QWidget* parent);
// "声明": the statement box, title "声明", information icon.
void ShowStatement(QWidget* parent);
// "车辆违章查询": the vehicle-check page in the timetable window.
void OpenCheckCarPage();
// "升级": the update page in the timetable window.
void OpenUpdatePage();

#include <QString>

#include <functional>

class QDate;

} // namespace vantor::pages
