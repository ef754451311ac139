#pragma once

#include <QObject>
#include <QString>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace vantor::memo {

// Where the memo book lives (see vantor::NoteDbFile).
QString NoteDbPath();

// How many memos are due today (dated today at any time of day, or repeating and occurring
// today), or nothing when the memo book cannot be read (the floating strip shows a neutral hint
// then).
std::optional<int> TodayNoteCount();

// Makes the memo editor reachable from the other windows (vantor::forms::ShowAddNoteForm).
void BindForms();

// The memo part of the main window: today's hint on the calendar tab, and the memo list with its
// content box and buttons on the memo tab. The main window owns the controls; this object holds
// what they do.
class MemoTab : public QObject {
    Q_OBJECT
public:
    struct Controls {
        QTabWidget* SSTab1;
        QLabel* lbltip;
        QTreeWidget* ListView1;
        QPlainTextEdit* txtshowinfo;
    };

    // Index of the memo tab in SSTab1.
    static constexpr int kMemoTab = 3;

    // Also listens for clicks on lbltip and on the list.
    explicit MemoTab(Controls controls, QObject* parent = nullptr);

    // lbltip from the number of memos due today. A failure is told to the user once the main window
    // is on screen; the refreshes while the window is still loading stay silent.
    void TodayNote();
    // Appends the newest memos to ListView1 (callers empty the list first).
    void ShowNote();
    // Empties ListView1 and fills it again.
    void RefreshList();
    // Asks first, then deletes the selected memo, rebuilds the list and today's hint and
    // confirms. Without a selection, or when the user says no, nothing happens.
    void DeleteNote();
    // The clicked memo's content into txtshowinfo.
    void ListView1_Click();
    // Opens the double-clicked memo in the editor, to be changed. A memo deleted meanwhile is
    // told and the list rebuilt.
    void ListView1_DblClick(QTreeWidgetItem* item);
    // Makes the memo tab current, which fills the list.
    void lbltip_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void report(const QString& text);

    Controls c_;
};

} // namespace vantor::memo
