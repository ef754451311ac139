#include "timerequest.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace vantor::timesync {

TimeRequest::TimeRequest(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (reply_) {
            timedOut_ = true;
            reply_->abort();
        }
    });
}

TimeRequest::~TimeRequest() {
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        delete reply_;
    }
}

void TimeRequest::start(const QUrl& address) {
    if (reply_)
        return;
    timedOut_ = false;
    QNetworkRequest request(address);
    // Only the headers matter; a cached or compressed answer would say nothing about the time.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    reply_ = manager_.post(request, QByteArray());
    connect(reply_, &QNetworkReply::finished, this, &TimeRequest::onFinished);
    timer_.start(timeout_);
}

void TimeRequest::onFinished() {
    timer_.stop();
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    if (!reply)
        return;
    reply->deleteLater();

    TimeResponse response;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && !timedOut_) {
        response.status = status.toInt();
        response.statusLine =
            "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
            reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
        if (reply->hasRawHeader("Date"))
            response.date = reply->rawHeader("Date");
    } else {
        response.statusLine =
            timedOut_ ? QByteArrayLiteral("timed out") : reply->errorString().toUtf8();
    }
    emit finished(response);
}

} // namespace vantor::timesync
