#include "form1.h"

#include "messages.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>

static void InitTorvelResources() {
    Q_INIT_RESOURCE(torvel);
}

namespace torvel {

namespace {

// Sizes and places are kept in twips as designed, 15 to a pixel.
QRect Twips(int left, int top, int width, int height) {
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

QFont SongTi(double points) {
    QFont font;
    font.setFamilies(
        {QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("Noto Sans CJK SC")});
    font.setPointSizeF(points);
    return font;
}

template <typename T> T* Make(QWidget* parent, const char* name, QRect place) {
    auto* widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(place);
    return widget;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QRect place) {
    auto* label = Make<QLabel>(parent, name, place);
    label->setText(text);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, QRect place) {
    auto* button = Make<QPushButton>(parent, name, place);
    button->setText(text);
    button->setAutoDefault(false);
    return button;
}

QComboBox* MakeList(QWidget* parent, const char* name, QRect place) {
    auto* combo = Make<QComboBox>(parent, name, place);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert); // typed text is used as typed, never added
    combo->setMaxVisibleItems(12);
    return combo;
}

void FillNumbers(QComboBox* combo, int last) {
    QStringList numbers;
    for (int i = 0; i <= last; ++i)
        numbers << QString::number(i);
    combo->addItems(numbers);
}

void SetListText(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text);
    if (index >= 0)
        combo->setCurrentIndex(index);
    combo->setEditText(text);
}

void SetColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

} // namespace

Form1::Form1(Services services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      services_(services), scheduler_(*services.clock) {
    InitTorvelResources();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Vantor — 定时关机程序"));
    setWindowIcon(QIcon(QStringLiteral(":/torvel/torvel.png")));
    setFixedSize(5550 / 15, 3630 / 15);

    Frame2 = Make<QGroupBox>(this, "Frame2", Twips(120, 120, 5295, 2775));
    Frame2->setTitle(QStringLiteral("设置"));
    Label9 = MakeLabel(Frame2, "Label9", QStringLiteral("动 作"), Twips(600, 405, 615, 255));
    SetColour(Label9, QColor(0, 0, 255));
    comboaction = MakeList(Frame2, "comboaction", Twips(1320, 360, 2535, 330));
    comboaction->setFont(SongTi(10.5));
    Option1 = Make<QRadioButton>(Frame2, "Option1", Twips(480, 1150, 735, 375));
    Option1->setText(QStringLiteral("定时"));
    comboh = MakeList(Frame2, "comboh", Twips(1320, 1200, 855, 300));
    Label10 = MakeLabel(Frame2, "Label10", QStringLiteral("点"), Twips(2400, 1200, 255, 255));
    combom = MakeList(Frame2, "combom", Twips(2760, 1200, 1095, 300));
    Label11 = MakeLabel(Frame2, "Label11", QStringLiteral("分"), Twips(3960, 1200, 255, 255));
    Option2 = Make<QRadioButton>(Frame2, "Option2", Twips(480, 1750, 735, 375));
    Option2->setText(QStringLiteral("延迟"));
    comboh1 = MakeList(Frame2, "comboh1", Twips(1320, 1800, 855, 300));
    Label12 = MakeLabel(Frame2, "Label12", QStringLiteral("小时"), Twips(2280, 1800, 375, 255));
    combom1 = MakeList(Frame2, "combom1", Twips(2760, 1800, 1095, 300));
    Label13 = MakeLabel(Frame2, "Label13", QStringLiteral("分钟"), Twips(3960, 1800, 495, 255));
    Label1 = MakeLabel(Frame2, "Label1", QString(), Twips(600, 2280, 4215, 375));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(SongTi(12));
    SetColour(Label1, QColor(255, 0, 0));

    cmdactive =
        MakeButton(this, "cmdactive", QStringLiteral("激活定时"), Twips(120, 3000, 1215, 375));
    cmdnoactive =
        MakeButton(this, "cmdnoactive", QStringLiteral("取消定时"), Twips(1440, 3000, 1215, 375));
    cmdhide = MakeButton(this, "cmdhide", QStringLiteral("隐 藏"), Twips(2880, 3000, 1215, 375));
    cmdexit = MakeButton(this, "cmdexit", QStringLiteral("退 出"), Twips(4200, 3000, 1215, 375));

    // Tab order: cmdnoactive, cmdactive, cmdhide, cmdexit, then the settings frame's controls.
    const QList<QWidget*> order = {cmdnoactive, cmdactive, cmdhide, cmdexit, Option1, comboaction,
                                   Option2,     comboh,    combom,  comboh1, combom1};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Precise, so that a tick lands in every minute and none is skipped by timer slack.
    Timer1->setTimerType(Qt::PreciseTimer);

    connect(Option1, &QRadioButton::clicked, this, &Form1::Option1_Click);
    connect(Option2, &QRadioButton::clicked, this, &Form1::Option2_Click);
    connect(cmdactive, &QPushButton::clicked, this, &Form1::cmdactive_Click);
    connect(cmdnoactive, &QPushButton::clicked, this, &Form1::cmdnoactive_Click);
    connect(cmdhide, &QPushButton::clicked, this, &Form1::cmdhide_Click);
    connect(cmdexit, &QPushButton::clicked, this, &Form1::cmdexit_Click);
    connect(Timer1, &QTimer::timeout, this, &Form1::Timer1_Timer);
    if (services_.tray) {
        connect(services_.tray, &TrayIcon::LeftButtonUp, this, &Form1::TrayLeftButtonUp);
        connect(services_.tray, &TrayIcon::RightButtonUp, this, &Form1::TrayRightButtonUp);
    }
    CenterOnScreen();
}

Form1::~Form1() {
    if (services_.tray)
        services_.tray->Remove();
}

void Form1::CenterOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect place(QPoint(), size());
    place.moveCenter(screen->availableGeometry().center());
    move(place.topLeft());
}

bool Form1::Form_Load() {
    if (services_.instance) {
        if (!services_.instance->Claim()) {
            // The running one comes forward; only when it cannot be reached is the user told.
            if (!services_.instance->AskRunningToShow()) {
                ShowMessage(nullptr, QStringLiteral("信息"),
                            QStringLiteral("请检查，定时关机已经运行！"), MessageIcon::Exclamation);
            }
            return false;
        }
        connect(services_.instance, &instanceguard::InstanceGuard::showRequested, this,
                &Form1::BringForward, Qt::UniqueConnection);
    }
    Timer1->setInterval(60'000);
    Timer1->start();

    comboaction->clear();
    comboaction->addItems(ActionTexts());
    comboaction->setCurrentIndex(0);
    for (QComboBox* combo : {comboh, comboh1, combom, combom1})
        combo->clear();
    FillNumbers(comboh, 23);
    FillNumbers(comboh1, 24);
    FillNumbers(combom, 59);
    FillNumbers(combom1, 59);

    const QTime now = services_.clock->Now().time();
    SetListText(comboh, QString::number(now.hour()));
    SetListText(combom, QString::number(now.minute()));
    SetListText(comboh1, QStringLiteral("0"));
    SetListText(combom1, QStringLiteral("5"));

    Option1->setChecked(true);
    Option1_Click();
    cmdnoactive->setFocus();
    return true;
}

int Form1::ActionIndex() const {
    return comboaction->findText(comboaction->currentText());
}

void Form1::Option1_Click() {
    comboh->setEnabled(true);
    combom->setEnabled(true);
    comboh1->setEnabled(false);
    combom1->setEnabled(false);
}

void Form1::Option2_Click() {
    comboh1->setEnabled(true);
    combom1->setEnabled(true);
    comboh->setEnabled(false);
    combom->setEnabled(false);
}

void Form1::cmdactive_Click() {
    ActivationInput input;
    input.clockMode = Option1->isChecked();
    input.hourText = comboh->currentText();
    input.minuteText = combom->currentText();
    input.delayHourText = comboh1->currentText();
    input.delayMinuteText = combom1->currentText();
    input.actionIndex = ActionIndex();
    input.actionText = comboaction->currentText();

    // A target that could never come would leave the window claiming an action that never
    // happens; the user is told instead, and nothing changes.
    if (const auto problem = ShutdownScheduler::Problem(input)) {
        ShowMessage(this, QStringLiteral("信息"), *problem, MessageIcon::Exclamation);
        return;
    }

    cmdactive->setEnabled(false);
    const ActivationResult result = scheduler_.Activate(input);
    Label1->setText(result.status);
    performed_ = false;
    countdown_ = result.startTimer && !input.clockMode;
    activatedAction_ = input.actionText;
    if (result.immediate) {
        Perform(*result.immediate);
    } else if (result.startTimer) {
        // Restarting the period makes the first tick come a full minute after the click, so a
        // delay of n minutes fires n minutes from now.
        Timer1->start();
    }
}

void Form1::cmdnoactive_Click() {
    Timer1->stop();
    countdown_ = false;
    Label1->setText(scheduler_.Cancel());
    cmdactive->setEnabled(true);
}

void Form1::Timer1_Timer() {
    const TickResult tick = scheduler_.Tick();
    // The action is read now, not as it was at activation.
    const PowerAction action = FireActionFor(ActionIndex());
    if (countdown_) {
        // The status line keeps the form it had at activation, with the minutes still to go.
        const int remaining = std::max(0, scheduler_.DelayMinutes() - scheduler_.MinuteTicks());
        Label1->setText(QString::number(remaining) + QStringLiteral("分钟后将执行") +
                        activatedAction_ + QStringLiteral("操作！"));
    }
    if (tick.fire) {
        Perform(action);
    } else if (tick.warningMinutes > 0 && services_.notifier) {
        services_.notifier->Notify(WarningSummary(),
                                   WarningBody(action, tick.warningMinutes, tick.dueAt));
    }
}

void Form1::Perform(PowerAction action) {
    performed_ = true;
    if (services_.power)
        services_.power->Perform(action);
}

bool Form1::TimedActionPending() const {
    return !cmdactive->isEnabled() && Timer1->isActive() && !performed_;
}

void Form1::cmdhide_Click() {
    HideToTray();
}

void Form1::HideToTray() {
    const QString tip =
        QStringLiteral("定时关机") +
        (cmdactive->isEnabled() ? QStringLiteral("未启动") : QStringLiteral("已启动"));
    if (services_.tray && services_.tray->Available()) {
        services_.tray->Add(windowIcon(), tip);
        hide();
        return;
    }
    // Without a notification area a hidden window could not be found again: it stays
    // minimised in the task bar instead.
    if (!isMinimized())
        showMinimized();
}

void Form1::cmdexit_Click() {
    close();
}

void Form1::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) &&
        isVisible()) {
        // Hiding from inside the state change confuses some window managers; do it right after.
        QTimer::singleShot(0, this, [this] {
            if (isMinimized() && isVisible())
                cmdhide_Click();
        });
    }
}

void Form1::closeEvent(QCloseEvent* event) {
    // Once the action has gone to the session, the session is ending: nothing to ask then.
    if (TimedActionPending() &&
        !AskYesNo(this, QStringLiteral("信息"),
                  QStringLiteral("定时任务尚未执行，退出将取消定时。确定要退出吗？"))) {
        event->ignore();
        return;
    }
    if (services_.tray)
        services_.tray->Remove();
    event->accept();
}

void Form1::TrayLeftButtonUp() {
    BringForward();
}

void Form1::BringForward() {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    if (services_.tray)
        services_.tray->Remove();
    showNormal();
    raise();
    activateWindow();
}

void Form1::TrayRightButtonUp() {
    // Brings the window forward where it is shown; a hidden window stays hidden.
    if (isVisible()) {
        raise();
        activateWindow();
    }
}

} // namespace torvel
