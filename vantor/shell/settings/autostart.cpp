#include "autostart.h"

#include "userfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_WIN
#include "autostart_win.h"
#endif

namespace vantor::settings {

XdgAutoStart::XdgAutoStart(QString programPath, QString autostartFolder)
    : programPath_(std::move(programPath)),
      folder_(autostartFolder.isEmpty() ? DefaultFolder() : std::move(autostartFolder)) {}

QString XdgAutoStart::DefaultFolder() {
    return userfolders::BaseFolder(userfolders::Base::Config) + QStringLiteral("/autostart");
}

QString XdgAutoStart::EntryPath() const {
    return folder_ + QStringLiteral("/Vantor.desktop");
}

QString XdgAutoStart::QuoteExecArgument(const QString& path) {
    // Inside a quoted argument '"', '`', '$' and '\' take a backslash; the value itself then
    // takes one more level of backslash escaping as a desktop-entry string, and '%' doubles as
    // it would otherwise start a field code.
    QString quoted;
    for (const QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$')
            quoted += QStringLiteral("\\\\") + c;
        else if (c == u'\\')
            quoted += QStringLiteral("\\\\\\\\");
        else if (c == u'%')
            quoted += QStringLiteral("%%");
        else
            quoted += c;
    }
    return u'"' + quoted + u'"';
}

QString XdgAutoStart::DesktopEntry(const QString& programPath) {
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Vantor\n"
                          "Comment=Calendar, weather and memo book\n"
                          "Exec=%1\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(QuoteExecArgument(programPath));
}

bool XdgAutoStart::Enable(QString* error) {
    // Made private when missing. An existing one is left as it is: the desktop and every program
    // of the user share it, and its mode is theirs to choose.
    QString problem;
    if (!userfolders::MakePrivateFolder(folder_, &problem, userfolders::Loose::Leave)) {
        if (error)
            *error = QStringLiteral("cannot create %1: %2").arg(folder_, problem);
        return false;
    }
    QSaveFile file(EntryPath());
    const QByteArray content = DesktopEntry(programPath_).toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() ||
        !file.commit()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(EntryPath(), file.errorString());
        return false;
    }
    return true;
}

bool XdgAutoStart::Disable(QString* error) {
    QFile file(EntryPath());
    if (!QFileInfo::exists(EntryPath()) && !QFileInfo(EntryPath()).isSymLink())
        return true;
    if (!file.remove()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(EntryPath(), file.errorString());
        return false;
    }
    return true;
}

bool XdgAutoStart::IsEnabled() const {
    return QFileInfo(EntryPath()).isFile();
}

#ifdef Q_OS_WIN
namespace {
class RegistryAutoStart : public AutoStart {
public:
    bool Enable(QString* error) override {
        if (vantor::winreg::EnableAutostart())
            return true;
        if (error)
            *error = QStringLiteral("the Run value could not be written");
        return false;
    }
    bool Disable(QString* error) override {
        if (vantor::winreg::DisableAutostart())
            return true;
        if (error)
            *error = QStringLiteral("the Run value could not be deleted");
        return false;
    }
    bool IsEnabled() const override { return vantor::winreg::AutostartEnabled(); }
};
} // namespace

std::unique_ptr<AutoStart> SystemAutoStart() {
    return std::make_unique<RegistryAutoStart>();
}
#else
std::unique_ptr<AutoStart> SystemAutoStart() {
    return std::make_unique<XdgAutoStart>(QCoreApplication::applicationFilePath());
}
#endif

} // namespace vantor::settings
