/*
 * A month calendar widget with a title row of navigation controls, a grid of day cells and a
 * bottom line of details. select() is the single path every control takes: it clamps the date to
 * MonthModel's range, rebuilds page_ for that month, reloads the day marks when the month changed,
 * and calls refresh() to resync the boxes, labels and buttons and repaint. CnCalendarGrid is a
 * child that reads its owner's private page_, colours and dayMarks_ directly, and turns clicks,
 * keys and wheel notches into select, chooseDay and moveMonths calls. Until setValue or a user
 * choice writes selected_, value() is whatever today is.
 */
#include "cncalendar.h"

#include "clock.h"
#include "clocktext.h"
#include "daymarks.h"

#include <QComboBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>

namespace vantor {

namespace {

// Heights in pixels of the title row, the bottom line and the weekday header, shared by
// layoutChildren, paintEvent and the grid's cell geometry.
constexpr int kTitleHeight = 26;
constexpr int kBottomHeight = 18;
constexpr int kWeekHeaderHeight = 16;

const QColor kWeekendColour(204, 0, 0);
const QColor kFestivalColour(220, 0, 0);
const QColor kTermColour(0, 128, 0);
const QColor kMonthStartColour(0, 0, 192);
const QColor kLunarDayColour(96, 96, 96);
const QColor kTodayColour(255, 128, 0);
const QColor kDayMarkColour(0, 102, 204);
const QColor kDayOffColour(220, 0, 0);
const QColor kMakeUpColour(80, 80, 80);
// A tooltip lists at most this many entry titles, then gives the total.
constexpr int kTitlesInToolTip = 3;

// Days of the neighbouring months are drawn in the same colours at alpha 90.
QColor Dimmed(QColor c) {
    c.setAlpha(90);
    return c;
}

} // namespace

// The weekday header and the six weeks of day cells, drawn in one piece.
class CnCalendarGrid : public QWidget {
public:
    // Strong focus lets the grid take the arrow and page keys, and the owner makes it its focus
    // proxy.
    explicit CnCalendarGrid(CnCalendar* owner) : QWidget(owner), owner_(owner) {
        setObjectName(QStringLiteral("grid"));
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
    }

    // Integer cells: the width left over after seven columns is split to centre the grid, and
    // leftover height stays at the bottom. At the default 423 by 235 size the grid is 423 by 191,
    // so cells are 60 wide from x = 1 and (191 - 16) / 6 = 29 high.
    QRect cellRect(int index) const {
        const int w = width() / MonthModel::kColumns;
        const int h = (height() - kWeekHeaderHeight) / MonthModel::kRows;
        const int left = (width() - w * MonthModel::kColumns) / 2;
        return QRect(left + (index % MonthModel::kColumns) * w,
                     kWeekHeaderHeight + (index / MonthModel::kColumns) * h, w, h);
    }

    // Returns -1 for points in the weekday header or the leftover margins.
    int indexAt(const QPoint& pos) const {
        for (int i = 0; i < MonthModel::kRows * MonthModel::kColumns; ++i) {
            if (cellRect(i).contains(pos))
                return i;
        }
        return -1;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), owner_->dateBack_);

        static const char* const kNames[] = {"日", "一", "二", "三", "四", "五", "六"};
        QFont headerFont = font();
        headerFont.setPixelSize(11);
        p.setFont(headerFont);
        for (int c = 0; c < MonthModel::kColumns; ++c) {
            const QRect cell = cellRect(c);
            const QRect r(cell.left(), 0, cell.width(), kWeekHeaderHeight);
            // Columns 0 and 6 are Sunday and Saturday, matching kNames.
            p.setPen(c == 0 || c == 6 ? kWeekendColour : QColor(Qt::black));
            p.drawText(r, Qt::AlignCenter, QString::fromUtf8(kNames[c]));
        }
        p.setPen(QColor(200, 200, 200));
        p.drawLine(0, kWeekHeaderHeight - 1, width(), kWeekHeaderHeight - 1);

        const QDate today = clocks::Today();
        const QDate selected = owner_->value();
        const int cellHeight = cellRect(0).height();
        QFont dayFont = font();
        // Font sizes follow the cell height with floors. A 29 pixel cell gives a 12 pixel day
        // number, a 10 pixel label and a 9 pixel mark.
        dayFont.setPixelSize(std::max(9, cellHeight * 11 / 25));
        dayFont.setBold(true);
        QFont labelFont = font();
        labelFont.setPixelSize(std::max(8, cellHeight * 10 / 27));
        QFont markFont = font();
        markFont.setPixelSize(std::max(8, cellHeight * 9 / 27));
        // A new mark size (after a resize) drops the 休 and 班 pictures drawn in the old one.
        if (markFont != markFont_) {
            markFont_ = markFont;
            markPictures_.clear();
        }

        // One pass per kind of ink, so that the painter changes its font three times per page
        // rather than three times per day.
        constexpr int kCells = MonthModel::kRows * MonthModel::kColumns;
        const MonthModel::Page& page = owner_->page_;
        auto inner = [this](int i) { return cellRect(i).adjusted(1, 1, -1, -1); };
        auto shown = [](const QColor& c, const DayCell& cell) {
            return cell.inMonth ? c : Dimmed(c);
        };

        // First pass: the selected day's fill, an orange frame around today, and a dotted focus
        // frame on the selection only while the grid has focus.
        for (int i = 0; i < kCells; ++i) {
            const DayCell& cell = page[i];
            if (!cell.date.isValid())
                continue;
            const QRect r = inner(i);
            if (cell.date == selected)
                p.fillRect(r, owner_->select_);
            if (cell.date == today) {
                p.setPen(QPen(kTodayColour, 2));
                p.drawRect(r.adjusted(1, 1, -1, -1));
            }
            if (cell.date == selected && hasFocus()) {
                p.setPen(QPen(Qt::gray, 1, Qt::DotLine));
                p.drawRect(r.adjusted(0, 0, -1, -1));
            }
        }

        p.setFont(dayFont);
        for (int i = 0; i < kCells; ++i) {
            const DayCell& cell = page[i];
            if (!cell.date.isValid())
                continue;
            const QRect r = inner(i);
            // A day number is red on weekends, official days off and festivals.
            const bool red = cell.weekend || cell.holiday.kind == holidays::DayKind::DayOff ||
                             cell.kind == DayCell::Kind::Festival;
            p.setPen(shown(red ? kWeekendColour : QColor(Qt::black), cell));
            // The number sits in the top 11/20 of the cell, bottom-aligned, and the label below
            // starts one pixel above that line.
            p.drawText(QRect(r.left(), r.top(), r.width(), r.height() * 11 / 20),
                       Qt::AlignHCenter | Qt::AlignBottom, QString::number(cell.date.day()));
        }

        p.setFont(labelFont);
        for (int i = 0; i < kCells; ++i) {
            const DayCell& cell = page[i];
            if (!cell.date.isValid())
                continue;
            const QRect r = inner(i);
            QColor labelColour = kLunarDayColour;
            switch (cell.kind) {
            case DayCell::Kind::Festival:
                labelColour = kFestivalColour;
                break;
            case DayCell::Kind::Term:
                labelColour = kTermColour;
                break;
            case DayCell::Kind::MonthStart:
                labelColour = kMonthStartColour;
                break;
            case DayCell::Kind::LunarDay:
                break;
            }
            const int top = r.top() + r.height() * 11 / 20 - 1;
            p.setPen(shown(labelColour, cell));
            p.drawText(QRect(r.left(), top, r.width(), r.bottom() - top),
                       Qt::AlignHCenter | Qt::AlignTop, cell.label);
        }

        // 休 and 班, stamped from small pictures drawn once.
        const QFontMetrics dayMetrics(dayFont);
        // The width of one digit approximates the day number: one digit for days 1 to 9, two for
        // the rest, centred on the cell.
        const int digit = dayMetrics.horizontalAdvance(QLatin1Char('0'));
        for (int i = 0; i < kCells; ++i) {
            const DayCell& cell = page[i];
            const bool dayOff = cell.holiday.kind == holidays::DayKind::DayOff;
            // Only days off and make-up workdays get a mark.
            if (!cell.date.isValid() ||
                (!dayOff && cell.holiday.kind != holidays::DayKind::MakeUpWorkday))
                continue;
            // Right beside the day's number, level with its top, inside the cell.
            const QPixmap& mark = markPicture(dayOff, cell.inMonth, markFont);
            const QRect r = inner(i);
            const int markWidth = int(mark.width() / mark.devicePixelRatio());
            const int numberRight = r.center().x() + (cell.date.day() < 10 ? digit : 2 * digit) / 2;
            const int numberTop = r.top() + r.height() * 11 / 20 - dayMetrics.ascent();
            // min keeps the mark inside the cell's right edge, and max keeps it below the cell's
            // top.
            p.drawPixmap(std::min(numberRight + 2, r.right() - markWidth),
                         std::max(r.top() + 1, numberTop), mark);
        }

        // A dot in the top left corner of each day that holds the user's entries.
        if (!owner_->dayMarks_.isEmpty()) {
            p.setPen(Qt::NoPen);
            p.setRenderHint(QPainter::Antialiasing, true);
            for (int i = 0; i < kCells; ++i) {
                const DayCell& cell = page[i];
                if (!cell.date.isValid() || !owner_->dayMarks_.contains(cell.date))
                    continue;
                const QRect r = inner(i);
                // The dot grows with the cell but is never under 4 pixels across.
                const int d = std::max(4, r.height() / 8);
                p.setBrush(shown(kDayMarkColour, cell));
                p.drawEllipse(QRect(r.left() + 3, r.top() + 3, d, d));
            }
        }
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        const int index = indexAt(event->position().toPoint());
        // Clicks outside any cell, or on a cell without a date, do nothing.
        if (index >= 0 && owner_->page_[index].date.isValid())
            owner_->chooseDay(owner_->page_[index].date);
    }

    // Arrow keys can cross into the next or previous month, because select() builds the page for
    // whatever month the new date is in.
    void keyPressEvent(QKeyEvent* event) override {
        const QDate current = owner_->value();
        switch (event->key()) {
        case Qt::Key_Left:
            owner_->select(current.addDays(-1));
            break;
        case Qt::Key_Right:
            owner_->select(current.addDays(1));
            break;
        case Qt::Key_Up:
            owner_->select(current.addDays(-7));
            break;
        case Qt::Key_Down:
            owner_->select(current.addDays(7));
            break;
        case Qt::Key_PageUp:
            owner_->moveMonths(-1);
            break;
        case Qt::Key_PageDown:
            owner_->moveMonths(1);
            break;
        case Qt::Key_Home:
            owner_->select(clocks::Today());
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            owner_->chooseDay(current);
            break;
        default:
            // Other keys go to QWidget unaccepted, so parents still see them.
            QWidget::keyPressEvent(event);
            return;
        }
        event->accept();
    }

    // The wheel turns the month: away from the user back, towards the user forward, one month
    // per notch (fine-grained wheels add up to a notch).
    void wheelEvent(QWheelEvent* event) override {
        // The remainder is kept between events, so partial notches add up. A positive y delta
        // (wheel turned away) goes back, and 240 at once turns two months.
        wheelDelta_ += event->angleDelta().y();
        while (wheelDelta_ >= 120) {
            wheelDelta_ -= 120;
            owner_->moveMonths(-1);
        }
        while (wheelDelta_ <= -120) {
            wheelDelta_ += 120;
            owner_->moveMonths(1);
        }
        event->accept();
    }

    bool event(QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            const int index = indexAt(help->pos());
            // A cell without a date hides any tooltip shown.
            const QDate date = index >= 0 ? owner_->page_[index].date : QDate();
            if (date.isValid())
                QToolTip::showText(help->globalPos(), owner_->toolTipText(date), this,
                                   cellRect(index));
            else
                QToolTip::hideText();
            // Handled in both cases, so QWidget shows no tooltip of its own.
            return true;
        }
        return QWidget::event(event);
    }

private:
    // The picture of 休 (dayOff) or 班 in a font, dimmed for the neighbouring months' days.
    const QPixmap& markPicture(bool dayOff, bool inMonth, const QFont& font) {
        // Two bits, one for kind and one for dimming, give at most four pictures per mark font.
        const int key = (dayOff ? 2 : 0) | (inMonth ? 1 : 0);
        auto it = markPictures_.find(key);
        if (it != markPictures_.end())
            return *it;
        const QString text = dayOff ? QStringLiteral("休") : QStringLiteral("班");
        const QFontMetrics metrics(font);
        const qreal ratio = devicePixelRatioF();
        // Sized in device pixels and tagged with the ratio, so it draws sharp at the logical size.
        QPixmap picture(QSize(metrics.horizontalAdvance(text), metrics.height()) * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setFont(font);
        const QColor ink = dayOff ? kDayOffColour : kMakeUpColour;
        p.setPen(inMonth ? ink : Dimmed(ink));
        p.drawText(QRect(QPoint(0, 0), picture.size() / ratio), Qt::AlignCenter, text);
        p.end();
        // The returned reference lasts only until the hash next changes, and paintEvent draws it
        // before asking again.
        return *markPictures_.insert(key, picture);
    }

    CnCalendar* owner_;
    int wheelDelta_ = 0;
    QFont markFont_;
    QHash<int, QPixmap> markPictures_;
};

CnCalendar::CnCalendar(QWidget* parent) : QWidget(parent) {
    // The buttons take no focus, so clicking them leaves keyboard focus on the grid.
    auto button = [this](const char* name, const QString& text, const QString& tip) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(tip);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    prevYear_ = button("prevYear", QStringLiteral("«"), QStringLiteral("上一年"));
    prevMonth_ = button("prevMonth", QStringLiteral("‹"), QStringLiteral("上个月"));
    nextMonth_ = button("nextMonth", QStringLiteral("›"), QStringLiteral("下个月"));
    nextYear_ = button("nextYear", QStringLiteral("»"), QStringLiteral("下一年"));
    today_ = button("today", QStringLiteral("今天"), QStringLiteral("回到今天"));

    yearBox_ = new QSpinBox(this);
    yearBox_->setObjectName(QStringLiteral("yearBox"));
    yearBox_->setRange(MonthModel::FirstDay().year(), MonthModel::LastDay().year());
    yearBox_->setSuffix(QStringLiteral("年"));
    yearBox_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    yearBox_->setAlignment(Qt::AlignCenter);
    // With keyboard tracking off, valueChanged is raised when typing is committed, not on each
    // digit, so a half-typed year never moves the page.
    yearBox_->setKeyboardTracking(false);
    monthBox_ = new QComboBox(this);
    monthBox_->setObjectName(QStringLiteral("monthBox"));
    for (int m = 1; m <= 12; ++m)
        monthBox_->addItem(QStringLiteral("%1月").arg(m));

    lunarYear_ = new QLabel(this);
    lunarYear_->setObjectName(QStringLiteral("lunarYear"));
    lunarYear_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid_ = new CnCalendarGrid(this);
    bottom_ = new QLabel(this);
    bottom_->setObjectName(QStringLiteral("bottomText"));
    bottom_->setAlignment(Qt::AlignCenter);

    connect(prevYear_, &QToolButton::clicked, this, [this] { moveMonths(-12); });
    connect(prevMonth_, &QToolButton::clicked, this, [this] { moveMonths(-1); });
    connect(nextMonth_, &QToolButton::clicked, this, [this] { moveMonths(1); });
    connect(nextYear_, &QToolButton::clicked, this, [this] { moveMonths(12); });
    connect(today_, &QToolButton::clicked, this, [this] { select(clocks::Today()); });
    // The year box moves by whole years from the shown year. A year that is out of range is put
    // back by moveMonths' refresh().
    connect(yearBox_, &QSpinBox::valueChanged, this,
            [this](int year) { moveMonths((year - year_) * 12); });
    // activated is raised only when the user picks a month, not when refresh() sets the index.
    connect(monthBox_, &QComboBox::activated, this,
            [this](int index) { moveMonths(index + 1 - month_); });

    // New holiday data (a download, a reload) redraws the page shown.
    connect(holidays::Notifier(), &holidays::HolidayNotifier::changed, this, [this] {
        page_ = MonthModel::Cells(year_, month_, clocks::Today());
        refresh();
    });

    setFocusProxy(grid_);
    resize(423, 235);
    // Builds the first page and sets year_ and month_.
    select(clocks::Today());
    selected_.reset(); // never written: value() follows the current date
}

QDate CnCalendar::value() const {
    return selected_.value_or(clocks::Today());
}

void CnCalendar::setValue(const QDate& date) {
    // Out-of-range dates are ignored here, whereas select() would clamp them.
    if (MonthModel::InRange(date))
        select(date);
}

QString CnCalendar::DateText1(const QDate& date) const {
    return MonthModel::DateText1(date);
}

QString CnCalendar::DateText2(const QDate& date) const {
    return MonthModel::DateText2(date);
}

QString CnCalendar::TodayLine(const QDate& date) const {
    // Gives DateText, then DateText1 and DateText2 together in parentheses.
    return DateText(date) + QStringLiteral(" (") + DateText1(date) + DateText2(date) +
           QStringLiteral(")");
}

void CnCalendar::setBottombackcolor(const QColor& c) {
    bottomBack_ = c;
    // The title and bottom strips are painted by this widget itself, so it is repainted, not the
    // grid.
    update();
}
void CnCalendar::setDatebackcolor(const QColor& c) {
    dateBack_ = c;
    grid_->update();
}
void CnCalendar::setSelectcolor(const QColor& c) {
    select_ = c;
    grid_->update();
}
void CnCalendar::setTitlebackcolor(const QColor& c) {
    titleBack_ = c;
    update();
}

// Returns the cell in this widget's coordinates. A date that is not on the page shown, or is
// invalid, gives an empty rect.
QRect CnCalendar::cellRect(const QDate& date) const {
    for (int i = 0; i < MonthModel::kRows * MonthModel::kColumns; ++i) {
        if (page_[i].date == date && date.isValid())
            return grid_->cellRect(i).translated(grid_->pos());
    }
    return {};
}

void CnCalendar::setDayMarkProvider(const DayMarkProvider* provider) {
    markProvider_ = provider;
    refreshDayMarks();
}

void CnCalendar::refreshDayMarks() {
    loadDayMarks();
    grid_->update();
}

// Asks the provider once for the page's whole span, from its first valid cell to its last,
// including the neighbouring months' days. Without a provider no day is marked.
void CnCalendar::loadDayMarks() {
    dayMarks_.clear();
    if (!markProvider_)
        return;
    QDate first, last;
    for (const DayCell& cell : page_) {
        if (!cell.date.isValid())
            continue;
        if (!first.isValid())
            first = cell.date;
        last = cell.date;
    }
    if (first.isValid())
        dayMarks_ = markProvider_->marks(first, last);
}

QString CnCalendar::toolTipText(const QDate& date) const {
    QString text = MonthModel::Details(date);
    const QStringList titles = dayMarks_.value(date);
    if (!titles.isEmpty()) {
        text += QStringLiteral("\n备忘：");
        // With five titles the tooltip shows three lines and then "……共5项".
        for (int i = 0; i < std::min<int>(kTitlesInToolTip, titles.size()); ++i)
            text += QStringLiteral("\n· ") + titles[i];
        if (titles.size() > kTitlesInToolTip)
            text += QStringLiteral("\n……共%1项").arg(titles.size());
    }
    return text;
}

void CnCalendar::select(const QDate& date) {
    if (!date.isValid())
        return;
    // Out-of-range dates land on MonthModel's first or last day instead of being refused.
    selected_ = std::clamp(date, MonthModel::FirstDay(), MonthModel::LastDay());
    const QDate today = clocks::Today();
    // Compared before year_ and month_ are overwritten. The page is rebuilt even on the same
    // month, since today may have moved, but marks are reloaded only for a new month.
    const bool newPage = selected_->year() != year_ || selected_->month() != month_;
    year_ = selected_->year();
    month_ = selected_->month();
    page_ = MonthModel::Cells(year_, month_, today);
    if (newPage)
        loadDayMarks();
    refresh();
}

void CnCalendar::moveMonths(int months) {
    const QDate current = value();
    // Moves from the first of the month so no day overflows, then the day is clamped. From 31
    // January one month forward is 1 February, and min(31, daysInMonth) lands on its last day.
    QDate first = QDate(current.year(), current.month(), 1).addMonths(months);
    if (first < MonthModel::FirstDay() || first > MonthModel::LastDay()) {
        refresh(); // put the year and month boxes back
        return;
    }
    select(QDate(first.year(), first.month(), std::min(current.day(), first.daysInMonth())));
}

void CnCalendar::chooseDay(const QDate& date) {
    select(date);
    // Raised after select(), so listeners read the new value().
    emit DayChosen();
}

void CnCalendar::refresh() {
    {
        // Blocked so that setting the year box does not raise valueChanged and call moveMonths
        // again.
        const QSignalBlocker blockYear(yearBox_);
        const QSignalBlocker blockMonth(monthBox_);
        yearBox_->setValue(year_);
        monthBox_->setCurrentIndex(month_ - 1);
    }
    const QDate current = value();
    lunarYear_->setText(DateText1(current));
    bottom_->setText(MonthModel::DetailLine(current));
    // Each arrow is enabled only if the first of its target month stays within MonthModel's range.
    prevYear_->setEnabled(QDate(year_, month_, 1).addMonths(-12) >= MonthModel::FirstDay());
    prevMonth_->setEnabled(QDate(year_, month_, 1).addMonths(-1) >= MonthModel::FirstDay());
    nextMonth_->setEnabled(QDate(year_, month_, 1).addMonths(1) <= MonthModel::LastDay());
    nextYear_->setEnabled(QDate(year_, month_, 1).addMonths(12) <= MonthModel::LastDay());
    grid_->update();
}

void CnCalendar::layoutChildren() {
    const int w = width();
    // Centres the 22 pixel controls in the 26 pixel title row: y = 2.
    const int y = (kTitleHeight - 22) / 2;
    int x = 2;
    // Lays the controls out left to right with 2 pixel gaps. After the seven controls x is 244, so
    // at width 423 the lunar year label gets 423 - 244 - 6 = 173 pixels.
    auto place = [&](QWidget* child, int width) {
        child->setGeometry(x, y, width, 22);
        x += width + 2;
    };
    place(prevYear_, 20);
    place(prevMonth_, 20);
    place(yearBox_, 58);
    place(monthBox_, 56);
    place(nextMonth_, 20);
    place(nextYear_, 20);
    place(today_, 34);
    lunarYear_->setGeometry(x, y, std::max(0, w - x - 6), 22);
    // The grid takes the height between the two strips and never goes below zero.
    grid_->setGeometry(0, kTitleHeight, w, std::max(0, height() - kTitleHeight - kBottomHeight));
    bottom_->setGeometry(0, height() - kBottomHeight, w, kBottomHeight);
}

void CnCalendar::resizeEvent(QResizeEvent*) {
    layoutChildren();
}

void CnCalendar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The strips are filled here, behind the child widgets, which is why the two colour setters
    // repaint this widget.
    p.fillRect(QRect(0, 0, width(), kTitleHeight), titleBack_);
    p.fillRect(QRect(0, height() - kBottomHeight, width(), kBottomHeight), bottomBack_);
    p.setPen(QColor(160, 160, 160));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace vantor
