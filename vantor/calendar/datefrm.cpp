#include "datefrm.h"
#include "clock.h"

#include "cncalendar.h"
#include "forms.h"

#include <QPointer>

namespace vantor {

namespace {

QPointer<datefrm> g_instance;

// 15 twips are one pixel.
constexpr int px(int twips) {
    return twips / 15;
}

} // namespace

datefrm::datefrm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("datefrm"));
    setWindowTitle(QStringLiteral("日历查询"));
    setAttribute(Qt::WA_DeleteOnClose); // closing unloads the window
    CnCalendar1 = new CnCalendar(this);
    CnCalendar1->setObjectName(QStringLiteral("CnCalendar1"));
    CnCalendar1->setGeometry(0, 0, px(6345), px(3525));
    setFixedSize(CnCalendar1->size());
    connect(CnCalendar1, &CnCalendar::DayChosen, this, &datefrm::CnCalendar1_DayChosen);
    Form_Load();
    CnCalendar1->setFocus(); // the keyboard starts on the grid, not on the year box
}

void datefrm::Form_Load() {
    CnCalendar1->setValue(clocks::Today());
}

void datefrm::CnCalendar1_DayChosen() {
    const QDate chosen = CnCalendar1->value();
    // The editor puts today's date in its date box when it loads; the chosen date replaces it.
    forms::Call(forms::ShowAddNoteForm, std::optional<QDate>(chosen));
    close();
}

datefrm* datefrm::ShowForm() {
    if (!g_instance)
        g_instance = new datefrm; // no owner window
    g_instance->show();
    g_instance->raise();
    g_instance->activateWindow();
    return g_instance;
}

datefrm* datefrm::Instance() {
    return g_instance;
}

namespace calendar {

void BindForms() {
    forms::ShowDateForm = [] { datefrm::ShowForm(); };
}

} // namespace calendar

} // namespace vantor
