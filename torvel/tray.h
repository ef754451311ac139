#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

class QSystemTrayIcon;

namespace torvel {

// The notification-area icon: added with a tip when the window hides, removed when it comes
// back or closes; it reports left- and right-button releases.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // False where the desktop has no notification area to put an icon in.
    virtual bool Available() const = 0;
    virtual void Add(const QIcon& icon, const QString& tip) = 0;
    // Removing an icon that is not shown is harmless.
    virtual void Remove() = 0;
    virtual bool Shown() const = 0;

signals:
    void LeftButtonUp();
    void RightButtonUp();
};

class SystemTrayIcon : public TrayIcon {
    Q_OBJECT
public:
    explicit SystemTrayIcon(QObject* parent = nullptr);
    ~SystemTrayIcon() override;

    bool Available() const override;
    void Add(const QIcon& icon, const QString& tip) override;
    void Remove() override;
    bool Shown() const override;

private:
    QSystemTrayIcon* icon_ = nullptr; // made on first use
};

} // namespace torvel
