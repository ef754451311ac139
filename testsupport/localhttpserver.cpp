#include "localhttpserver.h"

#include <QTcpSocket>

namespace testsupport {

HttpResponse HttpResponse::html(const QByteArray& page) {
    HttpResponse r;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html; charset=utf-8")));
    r.body = page;
    return r;
}

LocalHttpServer::LocalHttpServer(Handler handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, &LocalHttpServer::onConnection);
}

QUrl LocalHttpServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

namespace {

// Parses a complete request out of `buffer`; false while more bytes are needed.
bool parseRequest(const QByteArray& buffer, HttpRequest& out) {
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return false;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    out.method = first.value(0);
    out.target = first.value(1);
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        out.headers.append(qMakePair(name, value));
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            length = value.toLongLong();
    }
    if (buffer.size() < headEnd + 4 + length)
        return false;
    out.body = buffer.mid(headEnd + 4, length);
    return true;
}

QByteArray render(const HttpResponse& r) {
    if (!r.raw.isEmpty())
        return r.raw;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + r.reason + "\r\n";
    bool hasType = false;
    for (const auto& [name, value] : r.headers) {
        hasType = hasType || name.compare("Content-Type", Qt::CaseInsensitive) == 0;
        out += name + ": " + value + "\r\n";
    }
    if (!hasType)
        out += "Content-Type: text/html; charset=utf-8\r\n";
    out += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    return out + r.body;
}

} // namespace

void LocalHttpServer::onConnection() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
            socket->setProperty("buffer", buffer);
            HttpRequest request;
            if (socket->property("answered").toBool() || !parseRequest(buffer, request))
                return;
            socket->setProperty("answered", true);
            requests_.append(request);
            const HttpResponse response = handler_ ? handler_(request) : HttpResponse{};
            emit requestServed(request);
            if (response.hang)
                return;
            socket->write(render(response));
            socket->disconnectFromHost();
        });
    }
}

quint16 unusedLocalPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace testsupport
