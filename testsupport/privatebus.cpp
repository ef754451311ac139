#include "privatebus.h"

#include <QDBusArgument>
#include <QFile>
#include <QMutexLocker>
#include <QUuid>

namespace testsupport {

PrivateBus::PrivateBus() {
    if (!dir_.isValid())
        return;
    const QString config = dir_.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // No <servicedir>: a call to a name nobody owns fails at once instead of starting a real
    // service of this machine.
    file.write(
        QStringLiteral(
            R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
            .arg(dir_.path())
            .toUtf8());
    file.close();
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                   QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted(5000))
        return;
    QByteArray line;
    while (!line.contains('\n') && daemon_.waitForReadyRead(5000))
        line += daemon_.readAllStandardOutput();
    address_ = QString::fromUtf8(line).trimmed();
}

PrivateBus::~PrivateBus() {
    for (const QString& name : names_)
        QDBusConnection::disconnectFromBus(name);
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        if (!daemon_.waitForFinished(3000))
            daemon_.kill();
        daemon_.waitForFinished(3000);
    }
}

QDBusConnection PrivateBus::Connect() {
    const QString name = QStringLiteral("torvel-test-") + QUuid::createUuid().toString();
    names_ << name;
    return QDBusConnection::connectToBus(address_, name);
}

MockService::MockService(QDBusConnection connection, QString service, QString path)
    : connection_(std::move(connection)), service_(std::move(service)), path_(std::move(path)) {
    moveToThread(&thread_);
    thread_.start();
    registered_ =
        connection_.registerVirtualObject(path_, this) && connection_.registerService(service_);
}

MockService::~MockService() {
    connection_.unregisterService(service_);
    connection_.unregisterObject(path_);
    thread_.quit();
    thread_.wait();
}

void MockService::SetAnswer(const QString& method, Answer answer) {
    QMutexLocker lock(&mutex_);
    answers_[method] = std::move(answer);
}

QString MockService::Describe(const QDBusMessage& message) {
    QStringList values;
    for (const QVariant& argument : message.arguments()) {
        if (argument.canConvert<QDBusArgument>())
            values << QStringLiteral("<%1>").arg(
                argument.value<QDBusArgument>().currentSignature());
        else if (argument.metaType() == QMetaType::fromType<bool>())
            values << (argument.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        else
            values << argument.toString();
    }
    return QStringLiteral("%1(%2) %3")
        .arg(message.member(), message.signature(), values.join(QStringLiteral(", ")))
        .trimmed();
}

QStringList MockService::Calls() const {
    return CallsExcept({});
}

QStringList MockService::CallsExcept(const QStringList& ignored) const {
    QMutexLocker lock(&mutex_);
    QStringList result;
    for (const QDBusMessage& call : calls_) {
        if (!ignored.contains(call.member()))
            result << Describe(call);
    }
    return result;
}

QList<QVariantList> MockService::Arguments(const QString& method) const {
    QMutexLocker lock(&mutex_);
    QList<QVariantList> result;
    for (const QDBusMessage& call : calls_) {
        if (call.member() == method)
            result << call.arguments();
    }
    return result;
}

QString MockService::introspect(const QString&) const {
    return {};
}

bool MockService::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    Answer answer;
    {
        QMutexLocker lock(&mutex_);
        calls_ << message;
        answer = answers_.value(message.member());
    }
    if (!answer.errorName.isEmpty())
        return connection.send(
            message.createErrorReply(answer.errorName, QStringLiteral("refused")));
    if (answer.value.isValid())
        return connection.send(message.createReply(answer.value));
    return connection.send(message.createReply());
}

} // namespace testsupport
