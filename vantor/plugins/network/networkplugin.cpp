// The network stack behind SendWebRequest: Qt Network, one access manager for the program, and
// transfers of its own for answers that must stay small (BoundedTransfer).
#include "webaccess.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <utility>

namespace vantor {

namespace {

// Maps the access manager's errors onto the plugin's own kinds; any code not listed falls to
// Other, and ErrorCode then still gives Qt's own number.
WebTransfer::Error KindOf(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::NoError:
        return WebTransfer::Error::None;
    case QNetworkReply::ConnectionRefusedError:
        return WebTransfer::Error::ConnectionRefused;
    case QNetworkReply::RemoteHostClosedError:
        return WebTransfer::Error::RemoteHostClosed;
    case QNetworkReply::HostNotFoundError:
        return WebTransfer::Error::HostNotFound;
    case QNetworkReply::TimeoutError:
        return WebTransfer::Error::Timeout;
    case QNetworkReply::OperationCanceledError:
        return WebTransfer::Error::Canceled;
    case QNetworkReply::SslHandshakeFailedError:
        return WebTransfer::Error::SslHandshakeFailed;
    default:
        return WebTransfer::Error::Other;
    }
}

// Wraps one QNetworkReply of the access manager. Each hook is connected with the reply as its
// context, so a hook is called only while the reply lives and stays connected.
class QtTransfer : public WebTransfer {
public:
    QtTransfer(QNetworkReply* reply, WebTransferHooks hooks) : reply_(reply) {
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                         std::move(hooks.metaDataChanged));
        // Qt also passes the expected total as the second argument; it is dropped, since the hook
        // takes only the count received so far.
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [progress = std::move(hooks.downloadProgress)](qint64 received, qint64) {
                             progress(received);
                         });
        QObject::connect(reply, &QNetworkReply::finished, reply, std::move(hooks.finished));
    }
    // The reply is disconnected before it is aborted, so the signals that the abort raises reach
    // no hook of an owner that is being destroyed.
    ~QtTransfer() override {
        reply_->disconnect();
        reply_->abort();
        // Its owner may be going in the middle of one of the reply's own signals.
        reply_->deleteLater();
    }

    // The reply then ends with OperationCanceledError, which KindOf reports as Canceled, and
    // finished follows as for any other end.
    void Abort() override { reply_->abort(); }
    std::optional<int> Status() const override {
        // The attribute stays invalid until the status line has come in, so callers see nullopt
        // until then.
        const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        return status.isValid() ? std::optional<int>(status.toInt()) : std::nullopt;
    }
    QByteArray ReasonPhrase() const override {
        return reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    }
    QList<std::pair<QByteArray, QByteArray>> Headers() const override {
        return reply_->rawHeaderPairs();
    }
    // Drains what the reply has buffered; a later call returns only bytes that came after it.
    QByteArray ReadAll() override { return reply_->readAll(); }
    Error ErrorKind() const override { return KindOf(reply_->error()); }
    int ErrorCode() const override { return int(reply_->error()); }
    QString ErrorString() const override { return reply_->errorString(); }

private:
    QNetworkReply* reply_;
};

// Socket errors have no Canceled case: the bounded transfer raises Canceled itself, from Abort and
// from its stall timer.
WebTransfer::Error KindOf(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return WebTransfer::Error::ConnectionRefused;
    case QAbstractSocket::RemoteHostClosedError:
        return WebTransfer::Error::RemoteHostClosed;
    case QAbstractSocket::HostNotFoundError:
        return WebTransfer::Error::HostNotFound;
    case QAbstractSocket::SocketTimeoutError:
        return WebTransfer::Error::Timeout;
    case QAbstractSocket::SslHandshakeFailedError:
        return WebTransfer::Error::SslHandshakeFailed;
    default:
        return WebTransfer::Error::Other;
    }
}

// A transfer that takes in no more than it was asked for (WebRequest::headersOnly or
// maxBodyBytes), spoken in HTTP/1.1 on a connection of its own: it reads the answer as it comes,
// through a small buffer, and closes the connection at the blank line after the headers, or
// once the body is complete or larger than allowed. What the server sends beyond that never
// reaches this process. Redirects to places no less safe are followed, as the access manager does.
class BoundedTransfer : public QObject, public WebTransfer {
public:
    // What is read of the status line and headers at most before the answer is refused.
    static constexpr qsizetype kMaxHeadBytes = 256 * 1024;
    // Counted across the whole transfer: hops one to five are followed, and the sixth redirect
    // fails it.
    static constexpr int kMaxRedirects = 5;

    // The timer is single-shot and restarted at each connection and each read, so it measures a
    // stall, not the whole transfer. With a timeout of 0 it is left unconnected, and its starts
    // end nothing.
    BoundedTransfer(const WebRequest& request, WebTransferHooks hooks)
        : request_(request), hooks_(std::move(hooks)) {
        if (request.transferTimeoutMs > 0) {
            stall_.setSingleShot(true);
            stall_.setInterval(request.transferTimeoutMs);
            QObject::connect(&stall_, &QTimer::timeout, this, [this] {
                fail(Error::Canceled, QStringLiteral("transfer timed out"));
            });
        }
        // Started from the event loop, so that finished never comes before Send returns.
        QTimer::singleShot(0, this, [this] { connectTo(request_.url); });
    }
    // The queued start and finished calls use this object as their context, so Qt drops them if it
    // is destroyed first; closing the socket keeps late socket signals away too.
    ~BoundedTransfer() override { closeSocket(); }

    // A no-op once the transfer has ended; otherwise finished still arrives later, from the event
    // loop.
    void Abort() override { fail(Error::Canceled, QStringLiteral("Operation canceled")); }
    // A redirect's status is parsed into status_ but is never shown, since headDone_ is set only
    // for the answer that is kept.
    std::optional<int> Status() const override { return headDone_ ? status_ : std::nullopt; }
    QByteArray ReasonPhrase() const override { return reason_; }
    QList<std::pair<QByteArray, QByteArray>> Headers() const override { return headers_; }
    // Hands over the body gathered so far and empties it, so each call returns only what came
    // after the previous one.
    QByteArray ReadAll() override { return std::exchange(body_, QByteArray()); }
    Error ErrorKind() const override { return error_; }
    int ErrorCode() const override { return errorCode_; }
    QString ErrorString() const override { return errorString_; }

private:
    // Length counts down remaining_ from the Content-Length, Chunked follows the chunk size lines,
    // and UntilClose takes everything until the server closes the connection.
    enum class Framing { Length, Chunked, UntilClose };

    // Used for the first address and for each redirect. It resets what belongs to one answer,
    // while redirects_ and the timer settings carry over between hops.
    void connectTo(const QUrl& url) {
        if (done_)
            return;
        closeSocket();
        url_ = url;
        in_.clear();
        status_.reset();
        reason_.clear();
        headers_.clear();
        headDone_ = false;
        const bool secure = url.scheme() == QLatin1String("https");
        if (!secure && url.scheme() != QLatin1String("http"))
            return fail(Error::Other, QStringLiteral("unsupported address: ") + url.toString());
        QTcpSocket* socket = secure ? new QSslSocket : new QTcpSocket;
        socket_.reset(socket);
        // The kernel's buffer aside, no more than this waits unread in the process.
        socket->setReadBufferSize(16 * 1024);
        QObject::connect(socket, &QAbstractSocket::readyRead, this, &BoundedTransfer::onReadyRead);
        // With "Connection: close" the server closing is the normal end of an UntilClose body, so
        // that case goes to onClosed and not straight to fail.
        QObject::connect(socket, &QAbstractSocket::errorOccurred, this,
                         [this, socket](QAbstractSocket::SocketError error) {
                             if (error == QAbstractSocket::RemoteHostClosedError)
                                 return onClosed();
                             fail(KindOf(error), socket->errorString(), int(error));
                         });
        // Covers the name lookup, the connection and, for https, the handshake, until the first
        // bytes arrive.
        stall_.start();
        const quint16 port = quint16(url.port(secure ? 443 : 80));
        if (secure) {
            auto* ssl = static_cast<QSslSocket*>(socket);
            // Over https the request is written only after the handshake; over http, once the
            // connection is up.
            QObject::connect(ssl, &QSslSocket::encrypted, this, &BoundedTransfer::sendRequest);
            ssl->connectToHostEncrypted(url.host(), port);
        } else {
            QObject::connect(socket, &QAbstractSocket::connected, this,
                             &BoundedTransfer::sendRequest);
            socket->connectToHost(url.host(), port);
        }
    }

    void sendRequest() {
        QByteArray target =
            url_.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
        if (!target.startsWith('/'))
            target.prepend('/');
        QByteArray text = request_.verb + ' ' + target +
                          " HTTP/1.1\r\nHost: " + url_.host(QUrl::FullyEncoded).toLatin1();
        // The port is added to Host only when the address names one, as in "host:8080".
        if (url_.port() != -1)
            text += ':' + QByteArray::number(url_.port());
        // Close makes the server end the connection after one answer, which UntilClose framing
        // relies on. Identity asks for an uncoded body, so maxBodyBytes counts bytes as they
        // arrive and nothing is decompressed here.
        text += "\r\nConnection: close\r\nAccept-Encoding: identity\r\n";
        for (const auto& [name, value] : request_.headers)
            text += name + ": " + value + "\r\n";
        // A POST with an empty body still gets "Content-Length: 0"; a GET without a body gets
        // none.
        if (request_.verb != "GET" || !request_.body.isEmpty())
            text += "Content-Length: " + QByteArray::number(request_.body.size()) + "\r\n";
        text += "\r\n" + request_.body;
        socket_->write(text);
    }

    // Takes at most 16 KiB per round and restarts the stall timer. The loop stops once a parser
    // returns false, that is, when the transfer ended or moved to a redirect's new socket.
    void onReadyRead() {
        while (!done_ && socket_ && socket_->bytesAvailable() > 0) {
            in_ += socket_->read(16 * 1024);
            stall_.start();
            if (!headDone_ ? !takeHead() : !takeBody())
                return;
        }
    }

    // The status line and headers, once complete; false when the transfer ended or moved on.
    bool takeHead() {
        // While the blank line is missing the head keeps growing. Once it passes 256 KiB without
        // one, the transfer fails; until then this returns true, meaning wait for more.
        const qsizetype end = in_.indexOf("\r\n\r\n");
        if (end < 0) {
            if (in_.size() > kMaxHeadBytes)
                fail(Error::Other, QStringLiteral("headers too large"));
            return in_.size() <= kMaxHeadBytes;
        }
        if (!parseHead(in_.left(end)))
            return fail(Error::Other, QStringLiteral("not an HTTP answer")), false;
        // Drops the head and its four-byte "\r\n\r\n"; what follows stays in in_ as the start of
        // the body.
        in_.remove(0, end + 4);
        // A redirect's own body is never read: connectTo clears in_ and opens a new connection.
        if (const std::optional<QUrl> next = redirectTarget()) {
            if (++redirects_ > kMaxRedirects)
                return fail(Error::Other, QStringLiteral("too many redirects")), false;
            connectTo(*next);
            return false;
        }
        headDone_ = true;
        // The hook may call Abort, which the done_ check below notices.
        if (hooks_.metaDataChanged)
            hooks_.metaDataChanged();
        if (done_)
            return false; // aborted by whoever was told
        // These answers carry no body that is wanted, so the transfer ends right after the
        // headers.
        if (request_.headersOnly || request_.verb == "HEAD" || status_ == 204 || status_ == 304)
            return complete(), false;
        framing_ = Framing::UntilClose;
        // Chunked wins in either order: found first it breaks the loop, and found after a
        // Content-Length it overwrites Length. With several Content-Length headers, the last one
        // counts.
        for (const auto& [name, value] : headers_) {
            if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0 &&
                value.toLower().contains("chunked")) {
                framing_ = Framing::Chunked;
                break;
            }
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
                bool number = false;
                remaining_ = value.toLongLong(&number);
                if (!number || remaining_ < 0)
                    return fail(Error::Other, QStringLiteral("bad Content-Length")), false;
                framing_ = Framing::Length;
            }
        }
        // -1 means a size line is expected next; takeBody then handles any body bytes that came in
        // with the head.
        chunkLeft_ = -1;
        return takeBody();
    }

    // Moves what came of the body out of `in_`; false when the transfer ended.
    bool takeBody() {
        // In chunked mode chunkLeft_ is -1 while a size line is awaited, above 0 while data
        // remains, and 0 when the two bytes after the data come next. For
        // "5\r\nhello\r\n0\r\n\r\n": size 5, "hello", the two bytes, size 0, complete.
        while (!in_.isEmpty()) {
            if (framing_ == Framing::Chunked && chunkLeft_ <= 0) {
                // "\r\n" after a chunk's data, then the next chunk's size line.
                if (chunkLeft_ == 0) {
                    if (in_.size() < 2)
                        return true;
                    in_.remove(0, 2);
                    chunkLeft_ = -1;
                }
                const qsizetype line = in_.indexOf("\r\n");
                // A size line is waited for while under 1024 bytes; a longer one without its line
                // end fails.
                if (line < 0)
                    return in_.size() < 1024
                               ? true
                               : (fail(Error::Other, QStringLiteral("bad chunk")), false);
                bool number = false;
                // An extension after ';' is ignored and the size is hexadecimal: "1a;x=y" gives
                // 26.
                chunkLeft_ = in_.left(line).split(';').value(0).trimmed().toLongLong(&number, 16);
                if (!number || chunkLeft_ < 0)
                    return fail(Error::Other, QStringLiteral("bad chunk")), false;
                in_.remove(0, line + 2);
                if (chunkLeft_ == 0)
                    return complete(), false; // trailers are not read
                continue;
            }
            // Takes no more than the current chunk or the rest of the Content-Length; UntilClose
            // takes everything buffered.
            qsizetype take = in_.size();
            if (framing_ == Framing::Chunked)
                take = qMin<qint64>(take, chunkLeft_);
            else if (framing_ == Framing::Length)
                take = qMin<qint64>(take, remaining_);
            if (!append(in_.left(take)))
                return false;
            in_.remove(0, take);
            if (framing_ == Framing::Chunked)
                chunkLeft_ -= take;
            // Bytes after a complete Length body stay unread, and the socket is closed.
            if (framing_ == Framing::Length && (remaining_ -= take) == 0)
                return complete(), false;
        }
        // Covers "Content-Length: 0" when nothing follows the head: the loop never runs, and the
        // transfer completes here.
        if (framing_ == Framing::Length && remaining_ == 0)
            return complete(), false;
        return true;
    }

    // The progress hook is told the count that includes this piece before the limit is checked.
    // With maxBodyBytes 1000, 900 received and 200 arriving, it hears 1100, and then the body is
    // dropped and the transfer fails.
    bool append(const QByteArray& data) {
        body_ += data;
        received_ += data.size();
        if (hooks_.downloadProgress && !data.isEmpty())
            hooks_.downloadProgress(received_);
        if (done_)
            return false; // aborted by whoever was told
        if (request_.maxBodyBytes > 0 && received_ > request_.maxBodyBytes) {
            body_.clear();
            fail(Error::Other, QStringLiteral("the answer is larger than allowed"));
            return false;
        }
        return true;
    }

    // Whatever is still buffered is parsed first. Only an UntilClose body after complete headers
    // ends normally; a missing head, a short Length body or an unfinished chunked body fails as
    // RemoteHostClosed.
    void onClosed() {
        if (done_)
            return;
        onReadyRead(); // what is still buffered
        if (done_)
            return;
        if (headDone_ && framing_ == Framing::UntilClose)
            return complete();
        fail(Error::RemoteHostClosed, QStringLiteral("the server closed the connection"));
    }

    // The status line must start with "HTTP/1." and carry a code from 100 to 999. The reason is
    // all text after the second space, so "HTTP/1.1 404 Not Found" gives "Not Found". Header lines
    // without a name before a colon are skipped.
    bool parseHead(const QByteArray& head) {
        const QList<QByteArray> lines = head.split('\n');
        const QByteArray first = lines.value(0).trimmed();
        const QList<QByteArray> parts = first.split(' ');
        bool number = false;
        const int code = parts.value(1).toInt(&number);
        if (!parts.value(0).startsWith("HTTP/1.") || !number || code < 100 || code > 999)
            return false;
        status_ = code;
        const qsizetype reasonAt = first.indexOf(' ', first.indexOf(' ') + 1);
        reason_ = reasonAt < 0 ? QByteArray() : first.mid(reasonAt + 1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                headers_.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        return true;
    }

    // Where a redirect leads, when it is one to follow: no less safe than where it came from.
    std::optional<QUrl> redirectTarget() const {
        // The Location is resolved against the current address. https is always followed, and http
        // only from http; otherwise the redirect answer itself is delivered. The same verb and
        // body are sent to the new address.
        const int code = status_.value_or(0);
        if (code != 301 && code != 302 && code != 303 && code != 307 && code != 308)
            return std::nullopt;
        for (const auto& [name, value] : headers_) {
            if (name.compare("Location", Qt::CaseInsensitive) != 0)
                continue;
            const QUrl next = url_.resolved(QUrl::fromEncoded(value));
            const bool safeEnough =
                next.scheme() == QLatin1String("https") ||
                (next.scheme() == QLatin1String("http") && url_.scheme() == QLatin1String("http"));
            if (next.isValid() && safeEnough)
                return next;
        }
        return std::nullopt;
    }

    // Ends without an error, so ErrorKind stays None; like fail, it acts only for the first
    // ending.
    void complete() {
        if (done_)
            return;
        done_ = true;
        stall_.stop();
        closeSocket();
        finish();
    }

    // The first ending wins, and later calls from timers, hooks or socket signals are ignored.
    // Codes not taken from the socket are -1.
    void fail(Error kind, const QString& text, int code = -1) {
        if (done_)
            return;
        done_ = true;
        stall_.stop();
        error_ = kind;
        errorCode_ = code;
        errorString_ = text;
        closeSocket();
        finish();
    }

    void finish() {
        // Told from the event loop: the caller may delete this transfer in its handler.
        QTimer::singleShot(0, this, [this] {
            if (hooks_.finished)
                hooks_.finished();
        });
    }

    // The socket is disconnected first, so the signals that abort raises do not come back into
    // this object. It is deleted later because this may run inside one of its own signals; release
    // hands it to deleteLater.
    void closeSocket() {
        if (!socket_)
            return;
        socket_->disconnect(this);
        socket_->abort();
        socket_.release()->deleteLater();
    }

    WebRequest request_;
    WebTransferHooks hooks_;
    QTimer stall_;
    std::unique_ptr<QTcpSocket> socket_;
    QUrl url_;
    QByteArray in_; // read from the connection, not yet taken apart
    int redirects_ = 0;
    bool headDone_ = false;
    bool done_ = false;
    Framing framing_ = Framing::UntilClose;
    qint64 remaining_ = 0;  // of a body with a Content-Length
    qint64 chunkLeft_ = -1; // of the current chunk; -1 before its size line
    qint64 received_ = 0;
    QByteArray body_;
    std::optional<int> status_;
    QByteArray reason_;
    QList<std::pair<QByteArray, QByteArray>> headers_;
    Error error_ = Error::None;
    int errorCode_ = 0;
    QString errorString_;
};

// Sends http(s) requests that ask for headers only or a size bound through BoundedTransfer;
// everything else goes through the access manager. networkOnly and the cache apply only on that
// second path. The caller owns the returned transfer.
class NetworkPlugin : public QObject, public WebAccess {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VantorWebAccess_iid)
    Q_INTERFACES(vantor::WebAccess)
public:
    WebTransfer* Send(const WebRequest& request, WebTransferHooks hooks) override {
        const bool http = request.url.scheme() == QLatin1String("http") ||
                          request.url.scheme() == QLatin1String("https");
        if (http && (request.headersOnly || request.maxBodyBytes > 0))
            return new BoundedTransfer(request, std::move(hooks));
        QNetworkRequest r(request.url);
        for (const auto& [name, value] : request.headers)
            r.setRawHeader(name, value);
        if (request.transferTimeoutMs > 0)
            r.setTransferTimeout(request.transferTimeoutMs);
        if (request.networkOnly) {
            r.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                           QNetworkRequest::AlwaysNetwork);
            r.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        }
        // GET and POST use their own calls; any other verb is sent as a custom request carrying
        // the body.
        QNetworkReply* reply = request.verb == "GET" ? manager_.get(r)
                               : request.verb == "POST"
                                   ? manager_.post(r, request.body)
                                   : manager_.sendCustomRequest(r, request.verb, request.body);
        return new QtTransfer(reply, std::move(hooks));
    }

private:
    QNetworkAccessManager manager_;
};

} // namespace

} // namespace vantor

#include "networkplugin.moc"
