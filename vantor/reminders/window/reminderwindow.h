#pragma once

#include "notifier.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace vantor::reminders {

// The program's own small reminder window, for desktops without a notification service: it
// stays on top without taking the focus and without blocking anything, lists the reminders shown
// since it was last closed in the order they fell due (the latest arrival selected), and opens the
// selected memo with "查看".
class ReminderWindow : public QWidget {
    Q_OBJECT
public:
    explicit ReminderWindow(QWidget* parent = nullptr);

    void Add(const Reminder& reminder);

    QListWidget* lstreminders;
    QLabel* lblcontent;
    QPushButton* cmdview;
    QPushButton* cmdclose;

signals:
    void viewRequested(qint64 memoId);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void selectionChanged();
    void view();

    std::vector<Reminder> reminders_;
};

// A notifier that shows reminders in the program's own window.
class WindowNotifier : public Notifier {
    Q_OBJECT
public:
    using Notifier::Notifier;
    ~WindowNotifier() override;

    void Show(const Reminder& reminder) override;
    ReminderWindow* Window() const { return window_; }

private:
    QPointer<ReminderWindow> window_;
};

} // namespace vantor::reminders
