#pragma once

#include "power.h"

#include <QDBusConnection>
#include <QVariantList>

#include <array>
#include <optional>

namespace torvel {

// How one D-Bus service answers "can you?" and what it is asked to do, per action.
struct DBusPowerStep {
    enum class Check {
        Presence,      // the service being on the bus is enough
        Boolean,       // a method answering true or false
        YesOrChallenge // a method answering "yes", "challenge", "no" or "na" (logind)
    };
    bool available = true; // false where the service has no way to do this at all
    Check check = Check::Presence;
    QString checkMethod;
    QString method;
    QVariantList arguments;
};

struct DBusPowerService {
    QString label;   // for messages on standard error
    QString service; // well-known bus name
    QString path;
    QString interface;
    std::array<DBusPowerStep, 3> steps; // indexed by PowerAction: shutdown, restart, log off
};

// The session managers of the common desktops, asked to end the session the way their own
// log-out menu does, without forcing applications to close.
DBusPowerService GnomeSessionManager();
DBusPowerService KdeShutdown();
DBusPowerService XfceSessionManager();
DBusPowerService LxqtSession();
// systemd-logind: power off and reboot with interactive authorisation (polkit may ask), log-off
// by ending the given session. An empty session id leaves log-off unavailable.
DBusPowerService Logind(const QString& sessionId);

class DBusPowerProvider : public PowerProvider {
public:
    DBusPowerProvider(QDBusConnection connection, DBusPowerService service);

    QString Name() const override { return service_.label; }
    bool Can(PowerAction action) override;
    void Act(PowerAction action, Done done) override;

    static constexpr int kCheckTimeoutMs = 3000;
    // Long enough for the user to answer an authorisation dialog.
    static constexpr int kActTimeoutMs = 10 * 60 * 1000;

private:
    QDBusConnection connection_;
    DBusPowerService service_;
};

// The chain used on Linux: the session managers on `sessionBus`, then logind on `systemBus`.
std::vector<std::unique_ptr<PowerProvider>> LinuxPowerProviders(const QDBusConnection& sessionBus,
                                                                const QDBusConnection& systemBus,
                                                                const QString& sessionId);

} // namespace torvel
