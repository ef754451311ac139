#include "timedatedclock.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDateTime>
#include <QTimeZone>

namespace vantor::timesync {

TimedatedClock::TimedatedClock(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {}

qint64 TimedatedClock::Microseconds(const UtcTime& utc) {
    const QDateTime t(QDate(utc.year, utc.month, utc.day), QTime(utc.hour, utc.minute, utc.second),
                      QTimeZone::utc());
    return t.toMSecsSinceEpoch() * 1000;
}

QString TimedatedClock::ReasonFor(const QDBusError& error) {
    const QString name = error.name();
    if (name == QLatin1String("org.freedesktop.timedate1.AutomaticTimeSyncEnabled"))
        return reasons::AutomaticSync();
    if (name == QLatin1String("org.freedesktop.DBus.Error.AccessDenied") ||
        name == QLatin1String("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired") ||
        name == QLatin1String("org.freedesktop.DBus.Error.AuthFailed") ||
        name.startsWith(QLatin1String("org.freedesktop.PolicyKit1.Error.")))
        return reasons::NoRight();
    if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
        name == QLatin1String("org.freedesktop.DBus.Error.Disconnected") ||
        name.startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn.")))
        return reasons::ServiceMissing();
    return reasons::Refused();
}

void TimedatedClock::SetUtc(const UtcTime& utc, Done done) {
    if (!bus_.isConnected()) {
        done(ClockResult::Refused(reasons::ServiceMissing()));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("/org/freedesktop/timedate1"),
        QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("SetTime"));
    // Absolute time, not relative; the user may be asked for authorisation.
    call << QVariant::fromValue<qint64>(Microseconds(utc)) << false << true;
    call.setInteractiveAuthorizationAllowed(true);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, timeoutMs_), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [done = std::move(done)](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                const QDBusPendingReply<> reply = *w;
                if (reply.isError())
                    done(ClockResult::Refused(ReasonFor(reply.error())));
                else
                    done(ClockResult::Set());
            });
}

} // namespace vantor::timesync
