#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QUrl>

#include <functional>

namespace testsupport {

// One request as the server read it.
struct HttpRequest {
    QByteArray method;
    QByteArray target; // path and query, as sent
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

// What the server sends back. With `hang` set it reads the request and never answers; with
// `raw` set it writes those bytes verbatim instead of building a response.
struct HttpResponse {
    int status = 200;
    QByteArray reason = "OK";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool hang = false;
    QByteArray raw;

    static HttpResponse html(const QByteArray& page);
};

// A tiny HTTP/1.0-style server on 127.0.0.1 and a port of its own choosing, answering on the
// thread that owns it (tests spin the event loop while they wait). Every request is recorded.
class LocalHttpServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    explicit LocalHttpServer(Handler handler = {}, QObject* parent = nullptr);

    void setHandler(Handler handler) { handler_ = std::move(handler); }
    quint16 port() const { return server_.serverPort(); }
    QUrl url(const QString& path = QStringLiteral("/")) const;
    const QList<HttpRequest>& requests() const { return requests_; }

signals:
    void requestServed(const testsupport::HttpRequest& request);

private:
    void onConnection();

    QTcpServer server_;
    Handler handler_;
    QList<HttpRequest> requests_;
};

// A port on 127.0.0.1 where nothing listens (bound once, then released).
quint16 unusedLocalPort();

} // namespace testsupport
