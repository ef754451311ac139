#include "notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <cstdio>

namespace torvel {

QString WarningSummary() {
    return QStringLiteral("定时关机");
}

QString WarningBody(PowerAction action, int minutes, const QDateTime& dueAt) {
    QString what;
    switch (action) {
    case PowerAction::Shutdown:
        what = QStringLiteral("关机");
        break;
    case PowerAction::Restart:
        what = QStringLiteral("重启");
        break;
    case PowerAction::Logoff:
        what = QStringLiteral("注销");
        break;
    }
    return QStringLiteral("%1分钟后（%2）将%3。如需取消，请在定时关机程序中点击“取消定时”。")
        .arg(minutes)
        .arg(dueAt.toString(QStringLiteral("HH:mm")), what);
}

DesktopNotifier::DesktopNotifier(BusSource bus)
    : source_(std::move(bus)), lastId_(std::make_shared<uint>(0)) {}

DesktopNotifier::~DesktopNotifier() = default;

void DesktopNotifier::Notify(const QString& summary, const QString& body) {
    const QDBusConnection bus = source_();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "torvel: no session bus for the notification: %s\n", qPrintable(body));
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(2)));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("torvel"));
    message.setArguments({QStringLiteral("torvel"), QVariant::fromValue(*lastId_),
                          QStringLiteral("system-shutdown"), summary, body, QStringList(), hints,
                          QVariant::fromValue(int(-1))});
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), nullptr);
    std::weak_ptr<uint> lastId = lastId_;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [lastId](QDBusPendingCallWatcher* call) {
                         call->deleteLater();
                         QDBusPendingReply<uint> reply = *call;
                         if (reply.isError()) {
                             std::fprintf(stderr, "torvel: notification failed: %s\n",
                                          qPrintable(reply.error().message()));
                             return;
                         }
                         if (auto id = lastId.lock())
                             *id = reply.value();
                     });
}

} // namespace torvel
