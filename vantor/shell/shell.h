#pragma once

#include <QObject>
#include <QPointer>

#include "floatfrm.h"
#include "mainfrm.h"

#include <functional>
#include <optional>

namespace vantor {

// Keeps the program's two faces apart and together: the main window, and the floating strip
// that stands in for it while it is minimised or closed. It also binds the entry points through
// which the other windows reach the main window.
class Shell : public QObject {
    Q_OBJECT
public:
    Shell();
    ~Shell() override;

    // The main window, created (and loaded) if it does not exist, shown in normal state.
    mainfrm* ShowMain();
    // The strip, created if it does not exist, shown without taking the focus.
    floatfrm* ShowFloat();
    // What the strip does on a double-click: the main window back, optionally on its memo tab.
    void RestoreMain(bool memoTab);
    // What a second start of the program asks for: the main window forward, brought back from
    // the strip (and so created anew) if the strip stands in for it.
    void BringForward();

    // Reminders of memos from now on, for as long as the program runs (main window or strip).
    void StartReminders();
    // The main window on its memo tab with the memo `id` selected and its content shown.
    void ShowMemo(qint64 id);

    mainfrm* Main() const { return main_; }
    floatfrm* Float() const { return float_; }

    // How many memos are dated today; nothing when the memo book cannot be read.
    std::function<std::optional<int>()> countTodayNotes;

signals:
    // The exit button was pressed: the program ends now.
    void endRequested();

private:
    QPointer<mainfrm> main_;
    QObject* reminders_ = nullptr;
    QPointer<floatfrm> float_;
};

} // namespace vantor
