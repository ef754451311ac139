#include "cncalendar.h"

#include "clocktext.h"

#include <QCalendarWidget>
#include <QVBoxLayout>

namespace vantor {

CnCalendar::CnCalendar(QWidget* parent) : QWidget(parent), grid_(new QCalendarWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid_);
    grid_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    grid_->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    connect(grid_, &QCalendarWidget::clicked, this, [this] { emit DayChosen(); });
    connect(grid_, &QCalendarWidget::activated, this, [this] { emit DayChosen(); });
    applyColours();
}

QDate CnCalendar::value() const {
    return grid_->selectedDate();
}

void CnCalendar::setValue(const QDate& date) {
    grid_->setSelectedDate(date);
    grid_->setCurrentPage(date.year(), date.month());
}

QString CnCalendar::DateText1(const QDate&) const {
    return {};
}
QString CnCalendar::DateText2(const QDate&) const {
    return {};
}

QString CnCalendar::TodayLine(const QDate& date) const {
    return DateText(date) + QStringLiteral(" (") + DateText1(date) + DateText2(date) +
           QStringLiteral(")");
}

void CnCalendar::setBottombackcolor(const QColor& c) {
    bottomBack_ = c;
    applyColours();
}
void CnCalendar::setDatebackcolor(const QColor& c) {
    dateBack_ = c;
    applyColours();
}
void CnCalendar::setSelectcolor(const QColor& c) {
    select_ = c;
    applyColours();
}
void CnCalendar::setTitlebackcolor(const QColor& c) {
    titleBack_ = c;
    applyColours();
}

void CnCalendar::applyColours() {
    QPalette pal = grid_->palette();
    pal.setColor(QPalette::Base, dateBack_);
    pal.setColor(QPalette::Window, bottomBack_);
    pal.setColor(QPalette::Highlight, select_);
    pal.setColor(QPalette::HighlightedText, Qt::black);
    pal.setColor(QPalette::AlternateBase, titleBack_);
    grid_->setPalette(pal);
}

} // namespace vantor
