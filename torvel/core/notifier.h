#pragma once

#include "scheduler.h"

#include <QDBusConnection>
#include <QString>

#include <functional>

namespace torvel {

// A desktop notification that the user will see without the window.
class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void Notify(const QString& summary, const QString& body) = 0;
};

// The warning shown before a timed action: what will happen, in how many minutes, at what time.
QString WarningSummary();
QString WarningBody(PowerAction action, int minutes, const QDateTime& dueAt);

// org.freedesktop.Notifications on the session bus. The bus is reached on the first warning, so
// that start-up does not wait for it; a later warning replaces the earlier one on screen.
class DesktopNotifier : public Notifier {
public:
    using BusSource = std::function<QDBusConnection()>;
    explicit DesktopNotifier(BusSource bus);
    ~DesktopNotifier() override;

    void Notify(const QString& summary, const QString& body) override;
    // The number the service gave the notification on screen, which the next one replaces; 0
    // until the service has answered.
    uint ShownId() const { return *lastId_; }

private:
    BusSource source_;
    std::shared_ptr<uint> lastId_;
};

} // namespace torvel
