#include "reminderwindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace vantor::reminders {

namespace {

template <typename T> T* named(T* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QString ListText(const Reminder& reminder) {
    const QString title = reminder.item.title.trimmed();
    return ReminderDateText(reminder) + QStringLiteral("  ") +
           (title.isEmpty() ? QStringLiteral("（无主题）") : title);
}

} // namespace

ReminderWindow::ReminderWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("reminderfrm"));
    setWindowTitle(QStringLiteral("备忘录提示"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(this);
    lstreminders = named(new QListWidget(this), "lstreminders");
    lblcontent = named(new QLabel(this), "lblcontent");
    lblcontent->setWordWrap(true);
    lblcontent->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblcontent->setMinimumHeight(48);
    lblcontent->setTextFormat(Qt::PlainText);
    cmdview = named(new QPushButton(QStringLiteral("查 看"), this), "cmdview");
    cmdclose = named(new QPushButton(QStringLiteral("关 闭"), this), "cmdclose");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdview);
    buttons->addWidget(cmdclose);
    layout->addWidget(lstreminders, 2);
    layout->addWidget(lblcontent, 1);
    layout->addLayout(buttons);
    resize(380, 240);

    connect(lstreminders, &QListWidget::currentRowChanged, this, &ReminderWindow::selectionChanged);
    connect(lstreminders, &QListWidget::itemDoubleClicked, this, &ReminderWindow::view);
    connect(cmdview, &QPushButton::clicked, this, &ReminderWindow::view);
    connect(cmdclose, &QPushButton::clicked, this, &QWidget::close);
}

void ReminderWindow::Add(const Reminder& reminder) {
    // In the order they fell due, whatever order they arrive in; the new one selected.
    const auto at =
        std::upper_bound(reminders_.begin(), reminders_.end(), reminder,
                         [](const Reminder& a, const Reminder& b) { return a.dueAt < b.dueAt; });
    const int row = static_cast<int>(at - reminders_.begin());
    reminders_.insert(at, reminder);
    lstreminders->insertItem(row, ListText(reminder));
    lstreminders->setCurrentRow(row);
    if (!isVisible()) {
        // The lower right corner of the screen, where desktop notifications usually appear.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            move(area.right() - width() - 16, area.bottom() - height() - 48);
        }
        show();
    }
    raise();
}

void ReminderWindow::selectionChanged() {
    const int row = lstreminders->currentRow();
    if (row < 0 || row >= static_cast<int>(reminders_.size())) {
        lblcontent->clear();
        cmdview->setEnabled(false);
        return;
    }
    lblcontent->setText(ContentStart(reminders_[row].item.content, 240));
    cmdview->setEnabled(true);
}

void ReminderWindow::view() {
    const int row = lstreminders->currentRow();
    if (row < 0 || row >= static_cast<int>(reminders_.size()))
        return;
    emit viewRequested(reminders_[row].memoId);
}

void ReminderWindow::closeEvent(QCloseEvent* event) {
    // Closed, the window forgets what it listed; the next reminder starts a fresh list.
    reminders_.clear();
    lstreminders->clear();
    QWidget::closeEvent(event);
}

WindowNotifier::~WindowNotifier() {
    delete window_;
}

void WindowNotifier::Show(const Reminder& reminder) {
    if (!window_) {
        window_ = new ReminderWindow;
        connect(window_, &ReminderWindow::viewRequested, this, &Notifier::activated);
    }
    window_->Add(reminder);
}

} // namespace vantor::reminders
