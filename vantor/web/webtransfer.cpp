#include "webtransfer.h"

#include "plugins.h"

#include <QTimer>

namespace vantor {

namespace {

// A transfer that cannot be made: there is no network stack to ask.
class MissingStack : public WebTransfer {
public:
    explicit MissingStack(QString why) : why_(std::move(why)) {}
    void Abort() override {}
    std::optional<int> Status() const override { return std::nullopt; }
    QByteArray ReasonPhrase() const override { return {}; }
    QList<std::pair<QByteArray, QByteArray>> Headers() const override { return {}; }
    QByteArray ReadAll() override { return {}; }
    Error ErrorKind() const override { return Error::Other; }
    int ErrorCode() const override { return -1; }
    QString ErrorString() const override { return why_; }

private:
    QString why_;
};

} // namespace

WebReply::WebReply(QObject* parent) : QObject(parent) {}

WebReply::~WebReply() = default;

WebTransferHooks WebReply::hooks() {
    return {[this] { emit metaDataChanged(); },
            [this](qint64 received) { emit downloadProgress(received); },
            [this] { emit finished(); }};
}

WebReply* SendWebRequest(const WebRequest& request, QObject* parent) {
    static QString error;
    static WebAccess* const access =
        LoadPluginAs<WebAccess>(QStringLiteral("vantor_network"), "the network component", &error);
    auto* reply = new WebReply(parent);
    if (access) {
        reply->adopt(std::unique_ptr<WebTransfer>(access->Send(request, reply->hooks())));
    } else {
        reply->adopt(std::make_unique<MissingStack>(
            QStringLiteral("the network component cannot be loaded: ") + error));
        QTimer::singleShot(0, reply, &WebReply::finished);
    }
    return reply;
}

} // namespace vantor
