#pragma once

#include "notifier.h"

#include <QDBusConnection>
#include <QHash>
#include <QPointer>

#include <functional>
#include <optional>

namespace vantor::reminders {

// org.freedesktop.Notifications on the session bus: the memo's title as the summary, its date
// and the start of its content as the body, and the action "default" (a click on the
// notification) that opens the memo. When no notification service answers, the reminder goes
// to `fallback` instead (a window of the program).
class DesktopNotifier : public Notifier {
    Q_OBJECT
public:
    using BusSource = std::function<QDBusConnection()>;
    static constexpr int kCallTimeoutMs = 5000;

    DesktopNotifier(BusSource bus, Notifier* fallback, QObject* parent = nullptr);

    void Show(const Reminder& reminder) override;

    // The body text for a reminder; markup escaped when the service reads markup.
    static QString Body(const Reminder& reminder, bool markup);

private slots:
    void actionInvoked(uint id, const QString& key);
    void notificationClosed(uint id, uint reason);

private:
    void send(const Reminder& reminder);
    void toFallback(const Reminder& reminder);

    BusSource source_;
    QPointer<Notifier> fallback_;
    std::optional<QDBusConnection> bus_;
    std::optional<bool> markup_;    // what the service said it reads, once asked
    std::vector<Reminder> waiting_; // reminders held back while the service is being asked
    QHash<uint, qint64> memoOf_;    // notification id -> memo id
};

} // namespace vantor::reminders
