#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <QtPlugin>

#include <functional>
#include <optional>
#include <utility>

namespace vantor {

// One HTTP request of the program's own transfers (the time page, the holiday data).
struct WebRequest {
    QUrl url;
    QByteArray verb = "GET"; // "GET" or "POST"
    QByteArray body;         // sent with a POST
    QList<std::pair<QByteArray, QByteArray>> headers;
    int transferTimeoutMs = 0; // a transfer that stalls this long is given up; 0: never
    bool networkOnly = false;  // no cache, neither read nor written
    // Only the status line and the headers are wanted: the transfer ends with them, and nothing
    // of a body is read, however long it is.
    bool headersOnly = false;
    // A body larger than this ends the transfer with Error::Other once that much has come (after
    // downloadProgress has told it); 0: no limit. With either bound, an http(s) transfer is
    // spoken in HTTP/1.1 on a connection of its own that reads as the answer comes, through a
    // small buffer, and never ahead of it.
    qint64 maxBodyBytes = 0;
};

// What the network plugin reports of one transfer, on the thread that sent it.
struct WebTransferHooks {
    std::function<void()> metaDataChanged;
    std::function<void(qint64 received)> downloadProgress;
    std::function<void()> finished;
};

// One transfer inside the network plugin. Deleting it ends the transfer without a word.
class WebTransfer {
public:
    enum class Error {
        None,
        ConnectionRefused,
        RemoteHostClosed,
        HostNotFound,
        Timeout,
        Canceled, // Abort(), or a transfer time-out
        SslHandshakeFailed,
        Other,
    };

    virtual ~WebTransfer() = default;
    virtual void Abort() = 0;
    // The HTTP status once the status line is in.
    virtual std::optional<int> Status() const = 0;
    virtual QByteArray ReasonPhrase() const = 0;
    virtual QList<std::pair<QByteArray, QByteArray>> Headers() const = 0;
    virtual QByteArray ReadAll() = 0;
    virtual Error ErrorKind() const = 0;
    virtual int ErrorCode() const = 0; // the network stack's own number, for Error::Other
    virtual QString ErrorString() const = 0;
};

// The network stack (Qt Network and what it pulls in: Kerberos, the proxy library and more) is
// a plugin, loaded with the first transfer instead of with the program.
class WebAccess {
public:
    virtual ~WebAccess() = default;
    virtual WebTransfer* Send(const WebRequest& request, WebTransferHooks hooks) = 0;
};

} // namespace vantor

#define VantorWebAccess_iid "org.vantor.WebAccess/1"
Q_DECLARE_INTERFACE(vantor::WebAccess, VantorWebAccess_iid)
