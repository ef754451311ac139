#include "timerequest.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace vantor::timesync {

namespace {

bool IsRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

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
    headers_.reset();
    QNetworkRequest request(address);
    // Only the headers matter; a cached or compressed answer would say nothing about the time.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    if (!manager_)
        manager_ = std::make_unique<QNetworkAccessManager>();
    reply_ = manager_->post(request, QByteArray());
    reply_->setReadBufferSize(kReadBufferBytes);
    connect(reply_, &QNetworkReply::metaDataChanged, this, &TimeRequest::onMetaData);
    connect(reply_, &QNetworkReply::finished, this, &TimeRequest::onFinished);
    timer_.start(timeout_);
}

TimeResponse TimeRequest::readHeaders(QNetworkReply* reply) const {
    TimeResponse response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.statusLine =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
        reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    qsizetype size = response.statusLine.size() + 4;
    for (const auto& [name, value] : reply->rawHeaderPairs())
        size += name.size() + value.size() + 4;
    if (size > kMaxHeaderBytes) {
        response.status = 0;
        response.statusLine = QByteArrayLiteral("headers too large");
        return response;
    }
    if (reply->hasRawHeader("Date"))
        response.date = reply->rawHeader("Date");
    return response;
}

void TimeRequest::onMetaData() {
    QNetworkReply* reply = reply_;
    if (!reply || headers_)
        return;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A redirection is followed by the manager; its own headers say nothing.
    if (!status.isValid() || IsRedirect(status.toInt()))
        return;
    headers_ = readHeaders(reply);
    // The headers are all the time sync reads: stop the transfer before any body comes in.
    reply->abort();
}

void TimeRequest::onFinished() {
    timer_.stop();
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    if (!reply)
        return;
    reply->deleteLater();

    TimeResponse response;
    if (headers_) {
        // Ended by our own abort once the headers were in.
        response = *headers_;
        headers_.reset();
    } else if (!timedOut_ && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        response = readHeaders(reply);
    } else {
        response.statusLine =
            timedOut_ ? QByteArrayLiteral("timed out") : reply->errorString().toUtf8();
    }
    emit finished(response);
}

} // namespace vantor::timesync
