#include "floatfrm.h"

#include "clocktext.h"
#include "cncalendar.h"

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

    QFont font(QStringLiteral("宋体"));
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
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(StripPosition(screen->geometry(), size()));

    const QDate d = date1->value();
    Label4->setText(TimeText(QTime::currentTime()));
    Label1->setText(date1->TodayLine(d));
    Label2->setText(WeekdayText(d));
    ShowTodayHint();
}

void floatfrm::Timer1_Timer() {
    Label4->setText(TimeText(QTime::currentTime()));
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
