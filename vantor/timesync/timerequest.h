#pragma once

#include "webtransfer.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

namespace vantor::timesync {

// The answer of the time page, as far as the time sync needs it.
struct TimeResponse {
    int status = 0;        // HTTP status; 0 when no answer came (refused, time-out, no network)
    QByteArray statusLine; // "HTTP/1.1 200 OK", or the network error text
    std::optional<QByteArray> date; // the `Date` header's value, if the answer had one

    bool ok() const { return status == 200; }
};

// One POST with no body to the time page, without blocking: the answer comes as `finished`.
// Only the status line and the headers are read: the transfer ends with them and nothing of a
// body is taken in (WebRequest::headersOnly), so a page that never ends costs nothing. Headers
// larger than kMaxHeaderBytes are refused. A request that does not end within the time-out is
// abandoned and ends as a failure.
class TimeRequest : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{10000};
    static constexpr qsizetype kMaxHeaderBytes = 64 * 1024;

    explicit TimeRequest(QObject* parent = nullptr);
    ~TimeRequest() override;

    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    std::chrono::milliseconds timeout() const { return timeout_; }

    // Starts the request; does nothing while one is running.
    void start(const QUrl& address);
    bool isRunning() const { return reply_ != nullptr; }

signals:
    void finished(const vantor::timesync::TimeResponse& response);

private:
    void onMetaData();
    void onFinished();
    TimeResponse readHeaders(WebReply* reply) const;

    QPointer<WebReply> reply_;
    QTimer timer_;
    std::chrono::milliseconds timeout_ = kDefaultTimeout;
    bool timedOut_ = false;
    std::optional<TimeResponse> headers_; // the answer, once its headers were in
};

} // namespace vantor::timesync
