#pragma once

#include "notifier.h"

#include <QPointer>

class QSystemTrayIcon;

namespace vantor::reminders {

// The reminder as a balloon of a tray icon of the program (what Windows offers); a click on the
// balloon opens the memo. Without a notification area the reminder goes to `fallback`.
class TrayNotifier : public Notifier {
    Q_OBJECT
public:
    explicit TrayNotifier(Notifier* fallback, QObject* parent = nullptr);
    ~TrayNotifier() override;

    void Show(const Reminder& reminder) override;

private:
    QPointer<Notifier> fallback_;
    QSystemTrayIcon* icon_ = nullptr;
    qint64 lastMemo_ = 0;
};

} // namespace vantor::reminders
