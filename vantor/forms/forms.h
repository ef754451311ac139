#pragma once

#include <QDate>
#include <QString>

#include <optional>

#include <functional>

namespace vantor::forms {

// The windows of Vantor open one another (the calendar window opens the memo editor, the editor
// opens the calendar window, the editor refreshes the main window's memo list). The libraries
// that hold those windows do not link each other; they go through these entry points, which the
// shell binds when the program starts. An entry that nobody bound does nothing.

// Shows the calendar window `datefrm`, creating it if needed, without blocking.
inline std::function<void()> ShowDateForm;

// Shows the memo editor `addnotefrm`, creating it if needed; with a date, its date box is set
// to that date ("yyyy-mm-dd") after it has loaded.
inline std::function<void(std::optional<QDate>)> ShowAddNoteForm;

// Shows the timetable window `trainfrm`, creating it if needed, and navigates its browser.
inline std::function<void(const QString& address)> ShowTrainPage;

// Rebuilds the main window's memo list (`ShowNote`) and today's hint (`TodayNote`), if the
// main window exists.
inline std::function<void()> RefreshMainNotes;

// Calls `f` with `args` if it is bound.
template <typename F, typename... Args> void Call(const F& f, Args&&... args) {
    if (f)
        f(std::forward<Args>(args)...);
}

} // namespace vantor::forms
