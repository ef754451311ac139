/*
 * Puts a Qt system tray icon behind the TrayIcon interface: the icon is made on the first Add and
 * its activations become left- or right-button signals. Remove only hides it, so a later Add shows
 * the same object again.
 */
#include "tray.h"

#include <QSystemTrayIcon>

namespace torvel {

SystemTrayIcon::SystemTrayIcon(QObject* parent) : TrayIcon(parent) {}

SystemTrayIcon::~SystemTrayIcon() {
    Remove();
}

bool SystemTrayIcon::Available() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void SystemTrayIcon::Add(const QIcon& icon, const QString& tip) {
    if (!icon_) {
        // Made once with this as parent, so Qt deletes it with the wrapper and repeated Add calls
        // never connect twice.
        icon_ = new QSystemTrayIcon(this);
        connect(icon_, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason == QSystemTrayIcon::Trigger)
                        emit LeftButtonUp();
                    else if (reason == QSystemTrayIcon::Context)
                        emit RightButtonUp();
                });
    }
    icon_->setIcon(icon);
    icon_->setToolTip(tip);
    icon_->show();
}

void SystemTrayIcon::Remove() {
    if (icon_)
        icon_->hide();
}

bool SystemTrayIcon::Shown() const {
    return icon_ && icon_->isVisible();
}

} // namespace torvel
