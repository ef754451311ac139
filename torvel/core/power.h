#pragma once

#include "scheduler.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace torvel {

QString ActionName(PowerAction action); // "shut down", "restart", "log off"

// The three ways the program ends the session. Results are not reported to the user; a failure
// goes to standard error.
class PowerActions {
public:
    virtual ~PowerActions() = default;
    // Switch on the right to shut down for this process, where the platform has such a step.
    virtual void EnableShutdownPrivilege() {}
    virtual void ShutdownNow() = 0;
    virtual void RestartNow() = 0;
    virtual void LogoffNow() = 0;

    void Perform(PowerAction action);
};

// One way of ending the session: a desktop's session manager, logind, the Windows exit call.
class PowerProvider {
public:
    using Done = std::function<void(bool ok, const QString& error)>;
    virtual ~PowerProvider() = default;
    virtual QString Name() const = 0;
    // Asked first: whether this provider is present and allowed to carry out the action.
    virtual bool Can(PowerAction action) = 0;
    // Starts the action without forcing applications to close; `done` runs once the request
    // was accepted or refused (possibly later, from the event loop).
    virtual void Act(PowerAction action, Done done) = 0;
};

// Asks its providers in order; the first that can act is used, and when its request is refused
// the next one is tried.
class PowerChain : public QObject, public PowerActions {
    Q_OBJECT
public:
    explicit PowerChain(std::vector<std::unique_ptr<PowerProvider>> providers,
                        QObject* parent = nullptr);
    ~PowerChain() override;

    void ShutdownNow() override;
    void RestartNow() override;
    void LogoffNow() override;

signals:
    // Every attempt ends here: the provider that accepted it, or an empty name.
    void Finished(torvel::PowerAction action, const QString& provider);

private:
    void TryFrom(PowerAction action, std::size_t index);

    std::vector<std::unique_ptr<PowerProvider>> providers_;
    std::shared_ptr<bool> alive_;
};

} // namespace torvel
