#pragma once

#include "monthmodel.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QStringList>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QSpinBox;
class QToolButton;

namespace vantor {

class CnCalendarGrid;
class DayMarkProvider;

// The month calendar control with the Chinese lunar calendar: a title area (previous/next year
// and month, year and month boxes, "今天", the lunar year), a grid of six weeks whose cells
// show the Gregorian day and below it the festival, solar term or lunar day, and a lower area
// with the selected day's lunar date. It describes any date with two short texts (the lunar
// year, then the lunar month and day).
//
// Arrow keys move the selection, Page Up / Page Down and the mouse wheel change the month, Home
// goes to today, and any change of the month keeps the selection on the same day of the new
// month. A click on a day (or Enter) selects it and raises DayChosen. Days off of a holiday
// carry a red 休 and make-up workdays a 班; the line under the grid names the day's festival or
// solar term and its arrangement.
class CnCalendar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QDate value READ value WRITE setValue)
    Q_PROPERTY(QColor bottombackcolor READ bottombackcolor WRITE setBottombackcolor)
    Q_PROPERTY(QColor datebackcolor READ datebackcolor WRITE setDatebackcolor)
    Q_PROPERTY(QColor selectcolor READ selectcolor WRITE setSelectcolor)
    Q_PROPERTY(QColor titlebackcolor READ titlebackcolor WRITE setTitlebackcolor)
public:
    explicit CnCalendar(QWidget* parent = nullptr);

    // The selected day; today until written. Writing shows the date's month with the day
    // selected; a date the calendar cannot show (outside 1700-2300, invalid) is ignored.
    QDate value() const;
    void setValue(const QDate& date);

    // "丙午(马)年" and "冬月初四"; empty for a date the calendar cannot show.
    QString DateText1(const QDate& date) const;
    QString DateText2(const QDate& date) const;

    // The today line: "yyyy-mm-dd (" + DateText1 + DateText2 + ")".
    QString TodayLine(const QDate& date) const;

    QColor bottombackcolor() const { return bottomBack_; }
    QColor datebackcolor() const { return dateBack_; }
    QColor selectcolor() const { return select_; }
    QColor titlebackcolor() const { return titleBack_; }
    void setBottombackcolor(const QColor& c);
    void setDatebackcolor(const QColor& c);
    void setSelectcolor(const QColor& c);
    void setTitlebackcolor(const QColor& c);

    // The month shown.
    int shownYear() const { return year_; }
    int shownMonth() const { return month_; }
    // Where a day of the shown page lies, in the control's coordinates (empty if not shown).
    QRect cellRect(const QDate& date) const;

    // Where the marks of the user's own entries come from (not owned; nullptr for none). The
    // grid asks it once for each page it shows and draws a dot on every marked day; the day's
    // tool tip lists up to three titles. refreshDayMarks() asks again after the entries changed.
    void setDayMarkProvider(const DayMarkProvider* provider);
    void refreshDayMarks();
    // The titles marked on a day of the shown page.
    QStringList dayMarks(const QDate& date) const { return dayMarks_.value(date); }

signals:
    // The user chose a day; value() holds it.
    void DayChosen();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class CnCalendarGrid;

    // Selects a date and shows its month (clamped to the calendar's range).
    void select(const QDate& date);
    void moveMonths(int months);
    void chooseDay(const QDate& date);
    void refresh();
    void layoutChildren();
    void loadDayMarks();
    QString toolTipText(const QDate& date) const;

    std::optional<QDate> selected_;
    int year_ = 0;
    int month_ = 0;
    MonthModel::Page page_;
    const DayMarkProvider* markProvider_ = nullptr;
    QHash<QDate, QStringList> dayMarks_;

    QToolButton* prevYear_;
    QToolButton* prevMonth_;
    QSpinBox* yearBox_;
    QComboBox* monthBox_;
    QToolButton* nextMonth_;
    QToolButton* nextYear_;
    QToolButton* today_;
    QLabel* lunarYear_;
    CnCalendarGrid* grid_;
    QLabel* bottom_;

    QColor bottomBack_{Qt::white};
    QColor dateBack_{Qt::white};
    QColor select_{QColor(255, 192, 255)};
    QColor titleBack_{Qt::white};
};

} // namespace vantor
