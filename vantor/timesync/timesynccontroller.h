#pragma once

#include "messages.h"
#include "systemclock.h"
#include "timerequest.h"

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class QAbstractButton;
class QWidget;

namespace vantor::timesync {

// The time page whose `Date` header the clock is set from.
QUrl TimeAddress();

// The messages of a run.
QString FailureMessage();    // "网络连接失败!"
QString UnreadableMessage(); // a 200 answer without a usable time
// Two lines: done, and the new local date and time in `locale`'s short forms, without a zone.
QString SuccessMessage(const QDateTime& localNow, const QLocale& locale = QLocale::system());

// The network time sync behind the button `cmdCheckTime` and the menu command `mnupctime`:
// asks the time page, sets the clock from its `Date` header and tells the user. The button is
// disabled for the whole run and enabled again on every path; while a run is under way a second
// click (from the menu) does nothing.
class TimeSyncController : public QObject {
    Q_OBJECT
public:
    TimeSyncController(QAbstractButton* cmdCheckTime, SystemClock* clock, QWidget* messageParent,
                       QObject* parent = nullptr);

    void setAddress(const QUrl& address) { address_ = address; }
    void setClock(SystemClock* clock) { clock_ = clock; }
    void setTimeout(std::chrono::milliseconds timeout) { request_.setTimeout(timeout); }
    // Where the current local time for the success message comes from.
    void setNow(std::function<QDateTime()> now) { now_ = std::move(now); }

    bool IsRunning() const { return running_; }

public slots:
    void cmdCheckTime_Click();

signals:
    // After every run, once the user has been told and the button is enabled again.
    void finished();

private:
    void onResponse(const TimeResponse& response);
    void onClockSet(const ClockResult& result);
    void finish(const QString& text, MessageIcon icon);

    QPointer<QAbstractButton> button_;
    SystemClock* clock_;
    QPointer<QWidget> messageParent_;
    TimeRequest request_;
    QUrl address_;
    std::function<QDateTime()> now_;
    bool running_ = false;
};

} // namespace vantor::timesync
