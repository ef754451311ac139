#pragma once

#include "webaccess.h"

#include <QObject>

#include <memory>

namespace vantor {

// The answer to a WebRequest as it comes in. Redirects to places no less safe are followed;
// what is read and signalled is the final answer's.
class WebReply : public QObject {
    Q_OBJECT
public:
    using Error = WebTransfer::Error;

    explicit WebReply(QObject* parent);
    ~WebReply() override;

    void abort() { transfer_->Abort(); }
    std::optional<int> status() const { return transfer_->Status(); }
    QByteArray reasonPhrase() const { return transfer_->ReasonPhrase(); }
    QList<std::pair<QByteArray, QByteArray>> headers() const { return transfer_->Headers(); }
    QByteArray readAll() { return transfer_->ReadAll(); }
    Error error() const { return transfer_->ErrorKind(); }
    int errorCode() const { return transfer_->ErrorCode(); }
    QString errorString() const { return transfer_->ErrorString(); }

    // What SendWebRequest hands to the plugin, and the transfer it made with them.
    WebTransferHooks hooks();
    void adopt(std::unique_ptr<WebTransfer> transfer) { transfer_ = std::move(transfer); }

signals:
    // The status line and headers are in (again, after a redirect).
    void metaDataChanged();
    void downloadProgress(qint64 received);
    // Always comes, once, after the request was sent; never before SendWebRequest returns.
    void finished();

private:
    std::unique_ptr<WebTransfer> transfer_;
};

// Sends `request` through the network plugin, loading it on first use. Where the plugin cannot
// be loaded, the reply finishes at once with Error::Other and says so.
WebReply* SendWebRequest(const WebRequest& request, QObject* parent);

} // namespace vantor
