#pragma once

#include "systemclock.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QObject>

namespace vantor::timesync {

// Sets the clock through systemd's time service (org.freedesktop.timedate1, SetTime with the
// absolute time in microseconds since 1970 UTC). The call allows interactive authorisation, so
// the desktop may ask the user for a password; the answer comes asynchronously.
class TimedatedClock : public QObject, public SystemClock {
    Q_OBJECT
public:
    explicit TimedatedClock(QDBusConnection bus, QObject* parent = nullptr);

    void SetUtc(const UtcTime& utc, Done done) override;

    // How long to wait for the answer, the user's password entry included.
    void setCallTimeout(int milliseconds) { timeoutMs_ = milliseconds; }

    // Microseconds since 1970-01-01 00:00:00 UTC.
    static qint64 Microseconds(const UtcTime& utc);

    // The sentence for the user when the service refused with `error`.
    static QString ReasonFor(const QDBusError& error);

private:
    QDBusConnection bus_;
    int timeoutMs_ = 120000;
};

} // namespace vantor::timesync
