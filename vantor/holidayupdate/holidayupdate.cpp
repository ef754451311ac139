#include "holidayupdate.h"

#include "holidayfile.h"
#include "userfolders.h"
#include "webtransfer.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <utility>

namespace vantor::holidays {

namespace {

QString CheckStampPath() {
    return HolidayFolder() + QStringLiteral("/holidays-checked");
}

QString YearsText(const HolidayYears& years) {
    const int first = years.firstKey();
    const int last = years.lastKey();
    return first == last ? QStringLiteral("%1 年").arg(first)
                         : QStringLiteral("%1—%2 年").arg(first).arg(last);
}

// Why a transfer failed, in the user's words.
QString NetworkProblem(const WebReply& reply) {
    switch (reply.error()) {
    case WebReply::Error::HostNotFound:
        return QStringLiteral("找不到服务器，请检查网络连接。");
    case WebReply::Error::ConnectionRefused:
        return QStringLiteral("服务器拒绝连接。");
    case WebReply::Error::RemoteHostClosed:
        return QStringLiteral("服务器中途断开了连接。");
    case WebReply::Error::Timeout:
        return QStringLiteral("服务器没有及时应答。");
    case WebReply::Error::SslHandshakeFailed:
        return QStringLiteral("安全连接失败。");
    default:
        return QStringLiteral("网络错误（代码 %1）。").arg(reply.errorCode());
    }
}

} // namespace

HolidayUpdater::HolidayUpdater(QObject* parent) : QObject(parent) {}

HolidayUpdater::~HolidayUpdater() {
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
    }
}

void HolidayUpdater::start(const QUrl& url) {
    if (reply_)
        return;
    tooLarge_ = false;
    body_.clear();
    WebRequest request;
    request.url = url;
    request.transferTimeoutMs = timeoutMs_;
    // The body is read as it comes and taken at once; the transfer ends as soon as it is larger
    // than a holiday file may be, so no more than that is ever held.
    request.maxBodyBytes = kMaxFileSize + 1;
    reply_ = SendWebRequest(request, this);
    connect(reply_, &WebReply::downloadProgress, this, [this](qint64) { takeBody(); });
    connect(reply_, &WebReply::finished, this, &HolidayUpdater::onFinished);
}

void HolidayUpdater::takeBody() {
    if (!reply_ || tooLarge_)
        return;
    body_ += reply_->readAll();
    if (body_.size() > kMaxFileSize) {
        tooLarge_ = true;
        body_.clear();
        reply_->abort();
    }
}

void HolidayUpdater::fail(const QString& why) {
    emit finished(false, QStringLiteral("节假日数据没有更新：%1").arg(why));
}

void HolidayUpdater::onFinished() {
    if (reply_ && reply_->error() == WebReply::Error::None)
        takeBody();
    WebReply* reply = reply_;
    reply_ = nullptr;
    reply->deleteLater();
    if (tooLarge_)
        return fail(QStringLiteral("下载的文件太大。"));
    const int status = reply->status().value_or(0);
    if (reply->error() == WebReply::Error::Canceled)
        return fail(QStringLiteral("服务器没有及时应答。"));
    if (status != 0 && status != 200)
        return fail(QStringLiteral("服务器回答 %1。").arg(status));
    if (reply->error() != WebReply::Error::None)
        return fail(NetworkProblem(*reply));

    const QByteArray bytes = std::exchange(body_, QByteArray());
    QString error;
    const auto years = ParseHolidayFile(bytes, &error);
    if (!years)
        return fail(QStringLiteral("下载的数据有误：%1").arg(error));

    const QString path = DownloadFilePath();
    // The portable program folder stays as it is; the user's folder is made private.
    userfolders::MakePrivateFolder(HolidayFolder(), nullptr, userfolders::Loose::Leave);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return fail(QStringLiteral("不能写入“%1”。").arg(QDir::toNativeSeparators(path)));
    ReloadHolidays();
    emit finished(true, QStringLiteral("节假日数据已更新，现有 %1的安排。").arg(YearsText(*years)));
}

bool AutomaticCheckDue(const QDate& today, const QDate& lastCheck, const HolidayTable& table) {
    if (!today.isValid() || today.month() < 11 || table.yearKnown(today.year() + 1))
        return false;
    return !lastCheck.isValid() || lastCheck > today || lastCheck.daysTo(today) >= 7;
}

QDate LastAutomaticCheck() {
    QFile file(CheckStampPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QDate::fromString(QString::fromLatin1(file.read(32)).trimmed(), Qt::ISODate);
}

void RecordAutomaticCheck(const QDate& day) {
    // The portable program folder stays as it is; the user's folder is made private.
    userfolders::MakePrivateFolder(HolidayFolder(), nullptr, userfolders::Loose::Leave);
    QSaveFile file(CheckStampPath());
    if (file.open(QIODevice::WriteOnly)) {
        file.write(day.toString(Qt::ISODate).toLatin1() + '\n');
        file.commit();
    }
}

} // namespace vantor::holidays
