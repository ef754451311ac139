#include "floatfrm.h"

#include "clock.h"
#include "clocktext.h"
#include "cncalendar.h"
#include "fonts.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace vantor {

namespace {
const QString kNoPlans = QStringLiteral("今天没有什么安排！");
const QString kHasPlans = QStringLiteral("注意:今天你有安排！");
// Shown when the memo book cannot be read: says nothing wrong about today's plans.
const QString kUnknownPlans = QStringLiteral("备忘录暂时无法读取");

constexpr int px(int twips) {
    return (twips + 7) / 15;
}

// Room a label leaves beside its text, so that no glyph touches the next label.
constexpr int kTextMargin = 4;
} // namespace

QColor GradientBandColor(int band) {
    band = std::clamp(band, 0, 255);
    return QColor(90, std::min(255, 450 - band), 0);
}

QPoint StripPosition(const QRect& screen, const QSize& strip) {
    return QPoint(screen.x() + (screen.width() - strip.width()) / 2, screen.y());
}

floatfrm::floatfrm(Host host, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      host_(std::move(host)) {
    setObjectName(QStringLiteral("floatfrm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(kWidth, kHeight);

    QFont font = SongTi();
    font.setPointSizeF(10.5);
    const struct {
        QLabel** label;
        const char* name;
        int left, top, width;
        QColor colour;
    } labels[] = {
        {&Label1, "Label1", 0, 60, 2655, Qt::blue},
        {&Label2, "Label2", 2640, 60, 825, Qt::black},
        {&Label3, "Label3", 3480, 60, 2055, Qt::red},
        {&Label4, "Label4", 5520, 55, 1215, Qt::black},
    };
    for (const auto& l : labels) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(l.name));
        label->setFont(font);
        label->setTextFormat(Qt::PlainText);
        // A CJK face is taller than the label box; keep the line's centre where it belongs.
        label->setGeometry(px(l.left), 0, px(l.width), kHeight);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, l.colour);
        label->setPalette(pal);
        label->installEventFilter(this);
        *l.label = label;
    }

    // Only asked for its texts; it sits below the visible strip.
    date1 = new CnCalendar(this);
    date1->setObjectName(QStringLiteral("date1"));
    date1->setGeometry(0, kHeight, px(4350), px(3525));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, &floatfrm::Timer1_Timer);

    Form_Load();
}

void floatfrm::Form_Load() {
    Timer1->start(1000);

    const QDate d = date1->value();
    days_.Show(d);
    Label4->setText(TimeText(clocks::TimeOfDay()));
    Label1->setText(date1->TodayLine(d));
    Label2->setText(WeekdayText(d));
    ShowTodayHint();
    // Placed once its texts have given it its width.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(StripPosition(screen->geometry(), size()));
}

void floatfrm::Timer1_Timer() {
    const clocks::DayWatch::Tick tick = days_.Next();
    Label4->setText(TimeText(tick.now.time()));
    // Another day (midnight, a clock that was set, a machine that woke up): the date, weekday
    // and memo hint follow.
    if (tick.NewDay())
        NewDay(tick.now.date());
}

void floatfrm::NewDay(const QDate& today) {
    days_.Show(today);
    Label1->setText(date1->TodayLine(today));
    Label2->setText(WeekdayText(today));
    ShowTodayHint();
}

void floatfrm::FitLabels() {
    // Each label keeps its designed box unless its text needs more; a wider label pushes the
    // ones after it to the right, and the strip grows to hold them, keeping its centre.
    const struct {
        QLabel* label;
        int left, width; // designed, in twips
        QString widest;  // the widest text the label can show, when it changes on its own
    } boxes[] = {
        {Label1, 0, 2655, {}},
        {Label2, 2640, 825, {}},
        {Label3, 3480, 2055, {}},
        {Label4, 5520, 1215, TimeText(QTime(20, 0, 0))},
    };
    int right = 0;
    for (const auto& b : boxes) {
        const QFontMetrics metrics(b.label->font());
        const int text = std::max(metrics.horizontalAdvance(b.label->text()),
                                  metrics.horizontalAdvance(b.widest));
        const int left = std::max(px(b.left), right);
        const int width = std::max(px(b.width), text + kTextMargin);
        b.label->setGeometry(left, 0, width, kHeight);
        right = left + width;
    }
    const int width = std::max(kWidth, right);
    if (width != this->width()) {
        const int centre = x() + this->width() / 2;
        setFixedSize(width, kHeight);
        move(centre - width / 2, y());
    }
}

void floatfrm::ShowTodayHint() {
    const std::optional<int> count =
        host_.countTodayNotes ? host_.countTodayNotes() : std::optional<int>(0);
    QFont font = Label3->font();
    font.setBold(count && *count >= 1);
    Label3->setFont(font);
    if (!count)
        Label3->setText(kUnknownPlans);
    else
        Label3->setText(*count >= 1 ? kHasPlans : kNoPlans);
    FitLabels();
}

void floatfrm::paintEvent(QPaintEvent*) {
    // 256 bands of equal height; where a band is thinner than a pixel the later band wins.
    QPainter painter(this);
    const int h = height();
    for (int y = 0; y < h; ++y) {
        const int lastBand = ((y + 1) * 256 - 1) / h;
        painter.fillRect(0, y, width(), 1, GradientBandColor(lastBand));
    }
}

void floatfrm::pressAt(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        grab_ = mapFromGlobal(event->globalPosition().toPoint());
    } else if (event->button() == Qt::RightButton) {
        Form_DblClick();
    }
}

void floatfrm::moveWith(QMouseEvent* event) {
    if (!dragging_ || event->buttons() != Qt::LeftButton)
        return;
    const QPoint pointer = mapFromGlobal(event->globalPosition().toPoint());
    move(pos() + (pointer - grab_));
}

void floatfrm::mousePressEvent(QMouseEvent* event) {
    pressAt(event);
}
void floatfrm::mouseMoveEvent(QMouseEvent* event) {
    moveWith(event);
}
void floatfrm::mouseReleaseEvent(QMouseEvent*) {
    dragging_ = false;
}

void floatfrm::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        Form_DblClick();
}

bool floatfrm::eventFilter(QObject* watched, QEvent* event) {
    auto* label = qobject_cast<QLabel*>(watched);
    if (!label)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        pressAt(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseMove:
        moveWith(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseButtonRelease:
        dragging_ = false;
        return true;
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            if (label == Label3)
                Label3_DblClick();
            else
                Form_DblClick();
        }
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void floatfrm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The strip is never minimised (not even by "show desktop") and stays on top. Restoring the
    // state raises another state change; the guard keeps that from going round.
    if (event->type() == QEvent::WindowStateChange && !reasserting_ &&
        (windowState() & Qt::WindowMinimized)) {
        reasserting_ = true;
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
        raise();
        reasserting_ = false;
    }
}

void floatfrm::restore(bool memoTab) {
    if (restoring_)
        return;
    restoring_ = true;
    if (host_.restoreMain)
        host_.restoreMain(memoTab);
    close();
}

void floatfrm::Form_DblClick() {
    restore(false);
}
void floatfrm::Label3_DblClick() {
    restore(true);
}

} // namespace vantor
