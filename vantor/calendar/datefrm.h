#pragma once

#include <QWidget>

namespace vantor {

class CnCalendar;

// The calendar window "日历查询": one calendar control `CnCalendar1` filling the window. It
// opens on today's month each time it is loaded; choosing a day opens the memo editor with that
// date and closes (and unloads) the window.
class datefrm : public QWidget {
    Q_OBJECT
public:
    explicit datefrm(QWidget* parent = nullptr);

    CnCalendar* CnCalendar1;

    // Shows the one calendar window without blocking: creates and loads it if it is not
    // loaded, otherwise brings it forward. Returns it.
    static datefrm* ShowForm();
    // The loaded window, if any.
    static datefrm* Instance();

private:
    void Form_Load();
    void CnCalendar1_DayChosen();
};

namespace calendar {

// Binds the entry point through which other windows open the calendar window
// (`vantor::forms::ShowDateForm`). Call once at start-up.
void BindForms();

} // namespace calendar

} // namespace vantor
