#include "shell.h"

#include "addnotefrm.h"
#include "agendamarks.h"
#include "agendastore.h"
#include "cncalendar.h"
#include "datefrm.h"
#include "floatfrm.h"
#include "forms.h"
#include "mainfrm.h"
#include "memotab.h"
#include "reminders.h"
#include "trainfrm.h"

#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

namespace vantor {

namespace {

// A calendar grid marks the days that hold memos and follows every change of the memo book.
void showAgendaMarks(CnCalendar* calendar) {
    memo::AgendaMarks& marks = memo::SharedAgendaMarks();
    calendar->setDayMarkProvider(&marks);
    QObject::connect(&marks, &memo::AgendaMarks::changed, calendar, &CnCalendar::refreshDayMarks,
                     Qt::UniqueConnection);
}

} // namespace

Shell::Shell() {
    // After a memo was added: the list and today's hints are rebuilt.
    forms::RefreshMainNotes = [this] {
        if (main_) {
            main_->ListView1->clear();
            main_->ShowNote();
            main_->TodayNote();
        }
        if (float_)
            float_->ShowTodayHint();
    };
    memo::BindForms();
    calendar::BindForms();
    forms::ShowDateForm = [] { showAgendaMarks(datefrm::ShowForm()->CnCalendar1); };
    train::BindForms();
    countTodayNotes = memo::TodayNoteCount;
}

Shell::~Shell() {
    forms::RefreshMainNotes = nullptr;
    delete reminders_;
    delete addnotefrm::Instance();
    delete datefrm::Instance();
    delete train::trainfrm::Instance();
    delete float_;
    delete main_;
}

mainfrm* Shell::ShowMain() {
    if (!main_) {
        main_ = new mainfrm;
        connect(main_, &mainfrm::minimised, this, [this] { ShowFloat(); });
        connect(main_, &mainfrm::closing, this, [this] { ShowFloat(); });
        connect(main_, &mainfrm::endRequested, this, &Shell::endRequested);
        // The marks read the memo book: not before the window is first drawn.
        mainfrm* window = main_;
        connect(window, &mainfrm::firstPainted, window,
                [window] { showAgendaMarks(window->date1); });
    }
    main_->setWindowState(main_->windowState() & ~Qt::WindowMinimized);
    main_->show();
    main_->raise();
    main_->activateWindow();
    return main_;
}

floatfrm* Shell::ShowFloat() {
    if (!float_) {
        floatfrm::Host host;
        host.restoreMain = [this](bool memoTab) { RestoreMain(memoTab); };
        host.countTodayNotes = [this]() -> std::optional<int> {
            return countTodayNotes ? countTodayNotes() : std::optional<int>(0);
        };
        float_ = new floatfrm(std::move(host));
    }
    float_->show();
    float_->raise();
    return float_;
}

void Shell::BringForward() {
    if (float_)
        float_->Form_DblClick(); // the main window back, the strip gone
    else
        ShowMain();
}

void Shell::RestoreMain(bool memoTab) {
    mainfrm* window = ShowMain();
    if (memoTab)
        window->SSTab1->setCurrentIndex(mainfrm::MemoTab);
}

void Shell::StartReminders() {
    if (reminders_)
        return;
    auto* reminders = new reminders::ProgramReminders(memo::NoteDbPath());
    reminders_ = reminders;
    connect(reminders, &reminders::ProgramReminders::memoRequested, this, &Shell::ShowMemo);
    // The first look at the memo book waits until the window is on screen.
    QTimer::singleShot(1000, reminders, &reminders::ProgramReminders::Start);
}

void Shell::ShowMemo(qint64 id) {
    // As a double-click on the strip does: the main window comes back and the strip goes.
    RestoreMain(true);
    if (float_)
        float_->close();
    QTreeWidget* list = main_->ListView1;
    const QString idText = QString::number(id);
    const auto find = [&]() -> QTreeWidgetItem* {
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            if (list->topLevelItem(i)->text(4) == idText)
                return list->topLevelItem(i);
        }
        return nullptr;
    };
    QTreeWidgetItem* item = find();
    if (!item) {
        // The tab was current already, or the memo came in since the list was filled.
        main_->ListView1->clear();
        main_->ShowNote();
        item = find();
    }
    if (item) {
        list->setCurrentItem(item);
        list->scrollToItem(item);
        main_->txtshowinfo->setPlainText(item->text(2).trimmed());
        return;
    }
    // Older than the memos the list holds: its content is shown all the same.
    if (auto found = agenda::ReadAgendaItem(memo::NoteDbPath(), id)) {
        list->clearSelection();
        main_->txtshowinfo->setPlainText(found->content.trimmed());
    }
}

} // namespace vantor
