#pragma once

#include "instanceguard.h"
#include "notifier.h"
#include "power.h"
#include "scheduler.h"
#include "tray.h"

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;

namespace torvel {

// The timed-shutdown window. The scheduling itself lives in ShutdownScheduler; this window reads
// its controls, shows the status and hands actions to the power chain. Everything it talks to
// outside the process comes in as a service, so tests give it fakes.
class Form1 : public QWidget {
    Q_OBJECT
public:
    struct Services {
        PowerActions* power = nullptr;
        TrayIcon* tray = nullptr;
        Notifier* notifier = nullptr; // may be null: no warnings
        const clocks::Clock* clock = nullptr;
        instanceguard::InstanceGuard* instance = nullptr; // may be null: no single-instance check
    };

    explicit Form1(Services services, QWidget* parent = nullptr);
    ~Form1() override;

    // The load handler: false when another instance runs (its window has been brought forward,
    // or, where it could not be reached, the user has been told); the caller then ends the
    // program without showing this window.
    bool Form_Load();

    const ShutdownScheduler& Scheduler() const { return scheduler_; }
    // The action list's index for its current text; -1 for a text the user typed.
    int ActionIndex() const;

    QGroupBox* Frame2;
    QLabel* Label9;
    QComboBox* comboaction;
    QRadioButton* Option1;
    QComboBox* comboh;
    QLabel* Label10;
    QComboBox* combom;
    QLabel* Label11;
    QRadioButton* Option2;
    QComboBox* comboh1;
    QLabel* Label12;
    QComboBox* combom1;
    QLabel* Label13;
    QLabel* Label1;
    QPushButton* cmdactive;
    QPushButton* cmdnoactive;
    QPushButton* cmdhide;
    QPushButton* cmdexit;
    QTimer* Timer1;

public slots:
    void Option1_Click();
    void Option2_Click();
    void cmdactive_Click();
    void cmdnoactive_Click();
    void Timer1_Timer();
    void cmdhide_Click();
    void cmdexit_Click();
    void HideToTray();
    // Shows the window in normal state and in front, taking it out of the tray if it is there.
    void BringForward();

protected:
    void changeEvent(QEvent* event) override; // minimising hides to the tray
    // Asks first while a timed action is pending; the tray icon goes with the window.
    void closeEvent(QCloseEvent* event) override;

private:
    void TrayLeftButtonUp();
    void TrayRightButtonUp();
    void CenterOnScreen();
    void Perform(PowerAction action);
    // A timed action is waiting for its minute: activated, not cancelled, not yet carried out.
    bool TimedActionPending() const;

    Services services_;
    ShutdownScheduler scheduler_;
    // The delay mode counts down in the status line; the action named is the one activated.
    bool countdown_ = false;
    QString activatedAction_;
    bool performed_ = false; // an action went to the session since the last activation
};

} // namespace torvel
