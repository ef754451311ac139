#include "traynotifier.h"

#include <QApplication>
#include <QSystemTrayIcon>

namespace vantor::reminders {

TrayNotifier::TrayNotifier(Notifier* fallback, QObject* parent)
    : Notifier(parent), fallback_(fallback) {
    if (fallback_)
        connect(fallback_, &Notifier::activated, this, &Notifier::activated);
}

TrayNotifier::~TrayNotifier() {
    delete icon_;
}

void TrayNotifier::Show(const Reminder& reminder) {
    if (!QSystemTrayIcon::isSystemTrayAvailable() || !QSystemTrayIcon::supportsMessages()) {
        if (fallback_)
            fallback_->Show(reminder);
        return;
    }
    if (!icon_) {
        icon_ = new QSystemTrayIcon(QApplication::windowIcon());
        icon_->setToolTip(QStringLiteral("备忘录提示"));
        connect(icon_, &QSystemTrayIcon::messageClicked, this,
                [this] { emit activated(lastMemo_); });
        connect(icon_, &QSystemTrayIcon::activated, this, [this] { emit activated(lastMemo_); });
    }
    icon_->show();
    lastMemo_ = reminder.memoId;
    QString body = ReminderDateText(reminder);
    const QString start = ContentStart(reminder.item.content);
    if (!start.isEmpty())
        body += QLatin1Char('\n') + start;
    const QString title = reminder.item.title.trimmed();
    icon_->showMessage(title.isEmpty() ? QStringLiteral("备忘录提示") : title, body,
                       QSystemTrayIcon::Information, 0);
}

} // namespace vantor::reminders
