#include "timesynccontroller.h"

#include "messages.h"
#include "webaddresses.h"

#include <QAbstractButton>
#include <QLocale>

namespace vantor::timesync {

QUrl TimeAddress() {
    return QUrl(web::TimeBase() + QStringLiteral("/static/time/beijingtime.html"));
}

QString FailureMessage() {
    return QStringLiteral("网络连接失败!");
}

QString UnreadableMessage() {
    return QStringLiteral("服务器时间无法识别，系统时间未修改！");
}

QString SuccessMessage(const QDateTime& localNow, const QLocale& locale) {
    // The long time form would add the zone's name.
    return QStringLiteral("网络校时成功!\n当前时间:") +
           locale.toString(localNow.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(localNow.time(), QLocale::ShortFormat);
}

TimeSyncController::TimeSyncController(QAbstractButton* cmdCheckTime, SystemClock* clock,
                                       QWidget* messageParent, QObject* parent)
    : QObject(parent), button_(cmdCheckTime), clock_(clock), messageParent_(messageParent),
      address_(TimeAddress()), now_([] { return QDateTime::currentDateTime(); }) {
    connect(&request_, &TimeRequest::finished, this, &TimeSyncController::onResponse);
}

void TimeSyncController::cmdCheckTime_Click() {
    if (running_)
        return;
    running_ = true;
    if (button_)
        button_->setEnabled(false);
    request_.start(address_);
}

void TimeSyncController::onResponse(const TimeResponse& response) {
    if (!response.ok()) {
        finish(FailureMessage(), MessageIcon::Error);
        return;
    }
    const std::optional<UtcTime> utc =
        response.date ? ReadDateHeader(response.date->toStdString()) : std::nullopt;
    if (!utc || !clock_) {
        finish(UnreadableMessage(), MessageIcon::Exclamation);
        return;
    }
    QPointer<TimeSyncController> self(this);
    clock_->SetUtc(*utc, [self](const ClockResult& result) {
        if (self)
            self->onClockSet(result);
    });
}

void TimeSyncController::onClockSet(const ClockResult& result) {
    if (!result.set) {
        finish(result.reason, MessageIcon::Exclamation);
        return;
    }
    // Read after the clock was set, so the message shows the new time in the local zone.
    finish(SuccessMessage(now_().toLocalTime()), MessageIcon::Information);
}

void TimeSyncController::finish(const QString& text, MessageIcon icon) {
    ShowMessage(messageParent_, QStringLiteral("提示"), text, icon);
    if (button_)
        button_->setEnabled(true);
    running_ = false;
    emit finished();
}

} // namespace vantor::timesync
