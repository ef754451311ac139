#include "dbuspower.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace torvel {

namespace {

std::size_t Slot(PowerAction action) {
    return static_cast<std::size_t>(action);
}

DBusPowerStep Step(QString method, QVariantList arguments = {},
                   DBusPowerStep::Check check = DBusPowerStep::Check::Presence,
                   QString checkMethod = {}) {
    DBusPowerStep step;
    step.check = check;
    step.checkMethod = std::move(checkMethod);
    step.method = std::move(method);
    step.arguments = std::move(arguments);
    return step;
}

DBusPowerStep Unavailable() {
    DBusPowerStep step;
    step.available = false;
    return step;
}

} // namespace

// Index order of `steps`: PowerAction::Shutdown, PowerAction::Restart, PowerAction::Logoff.

DBusPowerService GnomeSessionManager() {
    using C = DBusPowerStep::Check;
    // Logout mode 1: no confirmation dialog, applications may still object (2 would force).
    return {QStringLiteral("GNOME session manager"),
            QStringLiteral("org.gnome.SessionManager"),
            QStringLiteral("/org/gnome/SessionManager"),
            QStringLiteral("org.gnome.SessionManager"),
            {Step(QStringLiteral("Shutdown"), {}, C::Boolean, QStringLiteral("CanShutdown")),
             Step(QStringLiteral("Reboot"), {}, C::Boolean, QStringLiteral("CanShutdown")),
             Step(QStringLiteral("Logout"), {QVariant::fromValue(uint(1))})}};
}

DBusPowerService KdeShutdown() {
    return {QStringLiteral("KDE session manager"),
            QStringLiteral("org.kde.Shutdown"),
            QStringLiteral("/Shutdown"),
            QStringLiteral("org.kde.Shutdown"),
            {Step(QStringLiteral("logoutAndShutdown")), Step(QStringLiteral("logoutAndReboot")),
             Step(QStringLiteral("logout"))}};
}

DBusPowerService XfceSessionManager() {
    using C = DBusPowerStep::Check;
    // No dialog, and the session is not saved: the user did not ask for that.
    return {QStringLiteral("Xfce session manager"),
            QStringLiteral("org.xfce.SessionManager"),
            QStringLiteral("/org/xfce/SessionManager"),
            QStringLiteral("org.xfce.Session.Manager"),
            {Step(QStringLiteral("Shutdown"), {false}, C::Boolean, QStringLiteral("CanShutdown")),
             Step(QStringLiteral("Restart"), {false}, C::Boolean, QStringLiteral("CanRestart")),
             Step(QStringLiteral("Logout"), {false, false})}};
}

DBusPowerService LxqtSession() {
    using C = DBusPowerStep::Check;
    return {QStringLiteral("LXQt session manager"),
            QStringLiteral("org.lxqt.session"),
            QStringLiteral("/LXQtSession"),
            QStringLiteral("org.lxqt.session"),
            {Step(QStringLiteral("powerOff"), {}, C::Boolean, QStringLiteral("canPowerOff")),
             Step(QStringLiteral("reboot"), {}, C::Boolean, QStringLiteral("canReboot")),
             Step(QStringLiteral("logout"), {}, C::Boolean, QStringLiteral("canLogout"))}};
}

DBusPowerService Logind(const QString& sessionId) {
    using C = DBusPowerStep::Check;
    return {
        QStringLiteral("logind"),
        QStringLiteral("org.freedesktop.login1"),
        QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"),
        {Step(QStringLiteral("PowerOff"), {true}, C::YesOrChallenge, QStringLiteral("CanPowerOff")),
         Step(QStringLiteral("Reboot"), {true}, C::YesOrChallenge, QStringLiteral("CanReboot")),
         sessionId.isEmpty() ? Unavailable()
                             : Step(QStringLiteral("TerminateSession"), {sessionId})}};
}

DBusPowerProvider::DBusPowerProvider(QDBusConnection connection, DBusPowerService service)
    : connection_(std::move(connection)), service_(std::move(service)) {}

bool DBusPowerProvider::Can(PowerAction action) {
    const DBusPowerStep& step = service_.steps[Slot(action)];
    if (!step.available || !connection_.isConnected())
        return false;
    QDBusConnectionInterface* bus = connection_.interface();
    if (!bus || !bus->isServiceRegistered(service_.service).value())
        return false;
    if (step.check == DBusPowerStep::Check::Presence)
        return true;

    const QDBusMessage question = QDBusMessage::createMethodCall(
        service_.service, service_.path, service_.interface, step.checkMethod);
    const QDBusMessage answer = connection_.call(question, QDBus::Block, kCheckTimeoutMs);
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
        return false;
    const QVariant value = answer.arguments().constFirst();
    if (step.check == DBusPowerStep::Check::Boolean)
        return value.metaType() == QMetaType::fromType<bool>() && value.toBool();
    const QString text = value.toString();
    return text == QLatin1String("yes") || text == QLatin1String("challenge");
}

void DBusPowerProvider::Act(PowerAction action, Done done) {
    const DBusPowerStep& step = service_.steps[Slot(action)];
    QDBusMessage request = QDBusMessage::createMethodCall(service_.service, service_.path,
                                                          service_.interface, step.method);
    request.setArguments(step.arguments);
    request.setInteractiveAuthorizationAllowed(true);
    auto* watcher =
        new QDBusPendingCallWatcher(connection_.asyncCall(request, kActTimeoutMs), nullptr);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [done = std::move(done)](QDBusPendingCallWatcher* call) {
                         call->deleteLater();
                         if (call->isError())
                             done(false, call->error().name() + QStringLiteral(": ") +
                                             call->error().message());
                         else
                             done(true, QString());
                     });
}

std::vector<std::unique_ptr<PowerProvider>> LinuxPowerProviders(const QDBusConnection& sessionBus,
                                                                const QDBusConnection& systemBus,
                                                                const QString& sessionId) {
    std::vector<std::unique_ptr<PowerProvider>> chain;
    for (DBusPowerService service :
         {GnomeSessionManager(), KdeShutdown(), XfceSessionManager(), LxqtSession()})
        chain.push_back(std::make_unique<DBusPowerProvider>(sessionBus, std::move(service)));
    chain.push_back(std::make_unique<DBusPowerProvider>(systemBus, Logind(sessionId)));
    return chain;
}

} // namespace torvel
