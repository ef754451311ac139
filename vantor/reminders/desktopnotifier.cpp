#include "desktopnotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace vantor::reminders {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

} // namespace

DesktopNotifier::DesktopNotifier(BusSource bus, Notifier* fallback, QObject* parent)
    : Notifier(parent), source_(std::move(bus)), fallback_(fallback) {
    if (fallback_)
        connect(fallback_, &Notifier::activated, this, &Notifier::activated);
}

QString DesktopNotifier::Body(const Reminder& reminder, bool markup) {
    QString body = ReminderDateText(reminder);
    const QString start = ContentStart(reminder.item.content);
    if (!start.isEmpty())
        body += QLatin1Char('\n') + start;
    return markup ? body.toHtmlEscaped() : body;
}

void DesktopNotifier::Show(const Reminder& reminder) {
    if (!bus_) {
        // The bus is reached with the first reminder, so that start-up does not wait for it.
        bus_ = source_();
        if (bus_->isConnected()) {
            bus_->connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                          SLOT(actionInvoked(uint, QString)));
            bus_->connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                          SLOT(notificationClosed(uint, uint)));
        }
    }
    if (!bus_->isConnected()) {
        toFallback(reminder);
        return;
    }
    if (markup_) {
        send(reminder);
        return;
    }
    waiting_.push_back(reminder);
    if (waiting_.size() > 1)
        return; // the service is being asked already
    // Whether the service reads markup decides how the body is written; not answering at all
    // means there is no service.
    QDBusMessage ask = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                      QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(ask, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<QStringList> reply = *w;
        std::vector<Reminder> held = std::move(waiting_);
        waiting_.clear();
        if (reply.isError()) {
            for (const Reminder& r : held)
                toFallback(r);
            return;
        }
        markup_ = reply.value().contains(QStringLiteral("body-markup"));
        for (const Reminder& r : held)
            send(r);
    });
}

void DesktopNotifier::send(const Reminder& reminder) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("category"), QStringLiteral("x-vantor.memo"));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("vantor"));
    call << QStringLiteral("Vantor") << uint(0) << QStringLiteral("vantor")
         << (reminder.item.title.trimmed().isEmpty() ? QStringLiteral("备忘录提示")
                                                     : reminder.item.title.trimmed())
         << Body(reminder, markup_.value_or(false))
         << QStringList{QStringLiteral("default"), QStringLiteral("查看备忘录")} << hints
         << int(0); // stays until the user closes it
    auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, reminder](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                QDBusPendingReply<uint> reply = *w;
                if (reply.isError()) {
                    toFallback(reminder);
                    return;
                }
                memoOf_.insert(reply.value(), reminder.memoId);
            });
}

void DesktopNotifier::toFallback(const Reminder& reminder) {
    if (fallback_)
        fallback_->Show(reminder);
}

void DesktopNotifier::actionInvoked(uint id, const QString& key) {
    const auto it = memoOf_.constFind(id);
    if (it == memoOf_.constEnd() || key != QLatin1String("default"))
        return;
    emit activated(*it);
}

void DesktopNotifier::notificationClosed(uint id, uint) {
    memoOf_.remove(id);
}

} // namespace vantor::reminders
