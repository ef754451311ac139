// The network stack behind SendWebRequest: Qt Network, one access manager for the program.
#include "webaccess.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace vantor {

namespace {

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

class QtTransfer : public WebTransfer {
public:
    QtTransfer(QNetworkReply* reply, WebTransferHooks hooks) : reply_(reply) {
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply,
                         std::move(hooks.metaDataChanged));
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [progress = std::move(hooks.downloadProgress)](qint64 received, qint64) {
                             progress(received);
                         });
        QObject::connect(reply, &QNetworkReply::finished, reply, std::move(hooks.finished));
    }
    ~QtTransfer() override {
        reply_->disconnect();
        reply_->abort();
        // Its owner may be going in the middle of one of the reply's own signals.
        reply_->deleteLater();
    }

    void Abort() override { reply_->abort(); }
    std::optional<int> Status() const override {
        const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        return status.isValid() ? std::optional<int>(status.toInt()) : std::nullopt;
    }
    QByteArray ReasonPhrase() const override {
        return reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    }
    QList<std::pair<QByteArray, QByteArray>> Headers() const override {
        return reply_->rawHeaderPairs();
    }
    QByteArray ReadAll() override { return reply_->readAll(); }
    Error ErrorKind() const override { return KindOf(reply_->error()); }
    int ErrorCode() const override { return int(reply_->error()); }
    QString ErrorString() const override { return reply_->errorString(); }

private:
    QNetworkReply* reply_;
};

class NetworkPlugin : public QObject, public WebAccess {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VantorWebAccess_iid)
    Q_INTERFACES(vantor::WebAccess)
public:
    WebTransfer* Send(const WebRequest& request, WebTransferHooks hooks) override {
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
        QNetworkReply* reply = request.verb == "GET" ? manager_.get(r)
                               : request.verb == "POST"
                                   ? manager_.post(r, request.body)
                                   : manager_.sendCustomRequest(r, request.verb, request.body);
        if (request.readBufferBytes > 0)
            reply->setReadBufferSize(request.readBufferBytes);
        return new QtTransfer(reply, std::move(hooks));
    }

private:
    QNetworkAccessManager manager_;
};

} // namespace

} // namespace vantor

#include "networkplugin.moc"
