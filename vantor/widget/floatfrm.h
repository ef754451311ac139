#pragma once

#include "clock.h"

#include <QColor>
#include <QDate>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QTimer;

namespace vantor {

class CnCalendar;

// Colour of band `band` (0 at the top, 255 at the bottom) of the strip's green gradient.
QColor GradientBandColor(int band);

// Where the strip opens: centred at the top edge of `screen`.
QPoint StripPosition(const QRect& screen, const QSize& strip);

// The small always-on-top strip that stands in for the main window while it is minimised or
// closed: today's date with its lunar texts, the weekday, today's memo hint and a clock.
class floatfrm : public QWidget {
    Q_OBJECT
public:
    struct Host {
        // Brings the main window back (creating it anew if it was closed); with `memoTab` set it
        // then makes the memo tab current.
        std::function<void(bool memoTab)> restoreMain;
        // Number of memos dated today, or nothing when the memo book cannot be read.
        std::function<std::optional<int>()> countTodayNotes;
    };

    // 6765 × 345 twips; wider only when the texts need it.
    static constexpr int kWidth = 451;
    static constexpr int kHeight = 23;

    explicit floatfrm(Host host, QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QTimer* Timer1;
    CnCalendar* date1;

    void Timer1_Timer();
    // Today's memo hint, bold when memos exist; the labels are fitted to the new text.
    void ShowTodayHint();
    // Moves the date, weekday and memo hint to `today`; the clock calls it when the date
    // changes under it.
    void NewDay(const QDate& today);
    QDate ShownDay() const { return days_.Day(); }
    void Form_DblClick();
    void Label3_DblClick();

    bool Dragging() const { return dragging_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void pressAt(QMouseEvent* event);
    void moveWith(QMouseEvent* event);
    void restore(bool memoTab);
    void FitLabels();

    Host host_;
    bool dragging_ = false;
    QPoint grab_; // pointer position at the press, relative to the window
    bool reasserting_ = false;
    bool restoring_ = false;
    clocks::DayWatch days_;
};

} // namespace vantor
