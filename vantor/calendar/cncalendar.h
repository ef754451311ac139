#pragma once

#include <QColor>
#include <QDate>
#include <QWidget>

class QCalendarWidget;

namespace vantor {

// The month calendar control: shows a month, lets the user choose a day, and describes any date
// with two short texts (the lunar year, then the lunar month and day).
class CnCalendar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QDate value READ value WRITE setValue)
    Q_PROPERTY(QColor bottombackcolor READ bottombackcolor WRITE setBottombackcolor)
    Q_PROPERTY(QColor datebackcolor READ datebackcolor WRITE setDatebackcolor)
    Q_PROPERTY(QColor selectcolor READ selectcolor WRITE setSelectcolor)
    Q_PROPERTY(QColor titlebackcolor READ titlebackcolor WRITE setTitlebackcolor)
public:
    explicit CnCalendar(QWidget* parent = nullptr);

    // The selected day; today until written.
    QDate value() const;
    void setValue(const QDate& date);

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

signals:
    // The user chose a day; value() holds it.
    void DayChosen();

private:
    void applyColours();

    QCalendarWidget* grid_;
    QColor bottomBack_{Qt::white};
    QColor dateBack_{Qt::white};
    QColor select_{QColor(255, 192, 255)};
    QColor titleBack_{Qt::white};
};

} // namespace vantor
