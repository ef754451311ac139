#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMap>
#include <QMutex>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <optional>

namespace testsupport {

// A message bus of the test's own: a dbus-daemon with no service activation, started on a
// socket in a temporary folder and stopped with the object. Nothing here talks to the machine's
// session or system bus.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool Started() const { return !address_.isEmpty(); }
    QString Address() const { return address_; }
    // A new client connection to this bus, under a name unique to the process.
    QDBusConnection Connect();

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
    QStringList names_;
};

// A stand-in for a service on a private bus: it records every method call on its object and
// answers from a table, by method name: a value, nothing (an empty reply), or an error. It
// answers from a thread of its own, so that code under test may wait for a reply on the main
// thread.
class MockService : public QDBusVirtualObject {
    Q_OBJECT
public:
    struct Answer {
        QVariant value;    // invalid: an empty reply
        QString errorName; // set: an error reply with this name
    };

    MockService(QDBusConnection connection, QString service, QString path);
    ~MockService() override;

    bool Registered() const { return registered_; }
    void SetAnswer(const QString& method, Answer answer);

    // Calls seen so far, each as "Method(signature) arg, arg".
    QStringList Calls() const;
    // Only the calls of methods not named in `ignored`.
    QStringList CallsExcept(const QStringList& ignored) const;
    QList<QVariantList> Arguments(const QString& method) const;

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

    static QString Describe(const QDBusMessage& message);

private:
    QThread thread_;
    QDBusConnection connection_;
    QString service_;
    QString path_;
    bool registered_ = false;
    mutable QMutex mutex_;
    QMap<QString, Answer> answers_;
    QList<QDBusMessage> calls_;
};

} // namespace testsupport
