#include "timerequest.h"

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
    WebRequest request;
    request.url = address;
    request.verb = "POST";
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    // Only the headers matter; a cached answer would say nothing about the time.
    request.networkOnly = true;
    request.headersOnly = true;
    reply_ = SendWebRequest(request, this);
    connect(reply_, &WebReply::metaDataChanged, this, &TimeRequest::onMetaData);
    connect(reply_, &WebReply::finished, this, &TimeRequest::onFinished);
    timer_.start(timeout_);
}

TimeResponse TimeRequest::readHeaders(WebReply* reply) const {
    TimeResponse response;
    response.status = reply->status().value_or(0);
    response.statusLine =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reply->reasonPhrase();
    qsizetype size = response.statusLine.size() + 4;
    std::optional<QByteArray> date;
    for (const auto& [name, value] : reply->headers()) {
        size += name.size() + value.size() + 4;
        if (!date && name.compare("Date", Qt::CaseInsensitive) == 0)
            date = value;
    }
    if (size > kMaxHeaderBytes) {
        response.status = 0;
        response.statusLine = QByteArrayLiteral("headers too large");
        return response;
    }
    response.date = date;
    return response;
}

void TimeRequest::onMetaData() {
    WebReply* reply = reply_;
    if (!reply || headers_)
        return;
    const std::optional<int> status = reply->status();
    // A redirection is followed by the network stack; its own headers say nothing.
    if (!status || IsRedirect(*status))
        return;
    headers_ = readHeaders(reply);
    // The headers are all the time sync reads: stop the transfer before any body comes in.
    reply->abort();
}

void TimeRequest::onFinished() {
    timer_.stop();
    WebReply* reply = reply_;
    reply_ = nullptr;
    if (!reply)
        return;
    reply->deleteLater();

    TimeResponse response;
    if (headers_) {
        // Ended by our own abort once the headers were in.
        response = *headers_;
        headers_.reset();
    } else if (!timedOut_ && reply->status()) {
        response = readHeaders(reply);
    } else {
        response.statusLine =
            timedOut_ ? QByteArrayLiteral("timed out") : reply->errorString().toUtf8();
    }
    emit finished(response);
}

} // namespace vantor::timesync
