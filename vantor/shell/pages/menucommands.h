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

// "更新节假日数据": fetches the holiday data file now, without blocking, and says how it went in a
// "提示" box.
void UpdateHolidays(QWidget* parent);
// The silent automatic check for next year's holiday arrangement: from November on, while that
// year is unknown, at most once a week (see holidays::AutomaticCheckDue).
void CheckHolidaysAutomatically(const QDate& today);
// Runs the automatic check a minute after start and then every six hours; once per program.
void StartHolidayChecks();

// "导出日历文件…": all memos into an iCalendar file the user picks; one "提示" box tells the
// outcome.
void ExportCalendarFile(QWidget* parent);
// "导入日历文件…": the events of an iCalendar file the user picks into memos; one "提示" box says
// what the file held and what was skipped.
void ImportCalendarFile(QWidget* parent);
// Asks for the calendar file to write (`save`) or to read; an empty text when the user cancels.
// Tests answer instead of the file dialog.
using CalendarPathAsker = std::function<QString(QWidget* parent, bool save)>;
void SetCalendarPathAsker(CalendarPathAsker asker);

} // namespace vantor::pages
