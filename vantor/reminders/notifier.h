#pragma once

#include "due.h"

#include <QObject>

namespace vantor::reminders {

// Puts a reminder in front of the user. A notifier that lets the user open the memo emits
// `activated` with the memo's id.
class Notifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void Show(const Reminder& reminder) = 0;

signals:
    void activated(qint64 memoId);
};

} // namespace vantor::reminders
