#include "power.h"

#include <cstdio>

namespace torvel {

QString ActionName(PowerAction action) {
    switch (action) {
    case PowerAction::Shutdown:
        return QStringLiteral("shut down");
    case PowerAction::Restart:
        return QStringLiteral("restart");
    case PowerAction::Logoff:
        return QStringLiteral("log off");
    }
    return {};
}

void PowerActions::Perform(PowerAction action) {
    switch (action) {
    case PowerAction::Shutdown:
        ShutdownNow();
        break;
    case PowerAction::Restart:
        RestartNow();
        break;
    case PowerAction::Logoff:
        LogoffNow();
        break;
    }
}

PowerChain::PowerChain(std::vector<std::unique_ptr<PowerProvider>> providers, QObject* parent)
    : QObject(parent), providers_(std::move(providers)), alive_(std::make_shared<bool>(true)) {}

PowerChain::~PowerChain() {
    *alive_ = false;
}

void PowerChain::ShutdownNow() {
    EnableShutdownPrivilege();
    TryFrom(PowerAction::Shutdown, 0);
}

void PowerChain::RestartNow() {
    EnableShutdownPrivilege();
    TryFrom(PowerAction::Restart, 0);
}

void PowerChain::LogoffNow() {
    TryFrom(PowerAction::Logoff, 0);
}

void PowerChain::TryFrom(PowerAction action, std::size_t index) {
    for (; index < providers_.size(); ++index) {
        PowerProvider& provider = *providers_[index];
        if (!provider.Can(action))
            continue;
        const QString name = provider.Name();
        std::weak_ptr<bool> alive = alive_;
        provider.Act(action, [this, alive, action, index, name](bool ok, const QString& error) {
            if (alive.expired())
                return;
            if (ok) {
                emit Finished(action, name);
                return;
            }
            std::fprintf(stderr, "torvel: %s through %s failed: %s\n",
                         qPrintable(ActionName(action)), qPrintable(name), qPrintable(error));
            TryFrom(action, index + 1);
        });
        return;
    }
    std::fprintf(stderr, "torvel: cannot %s: no session manager or login service accepted it\n",
                 qPrintable(ActionName(action)));
    emit Finished(action, QString());
}

} // namespace torvel
