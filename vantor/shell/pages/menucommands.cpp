#include "menucommands.h"

#include "agendamarks.h"
#include "forms.h"
#include "icalendar.h"
#include "memotab.h"
#include "messages.h"
#include "pagetexts.h"

#include <QDir>
#include <QFileDialog>

namespace vantor::pages {

void ShowAbout(QWidget* parent) {
    ShowMessage(parent, AboutTitle(), AboutText(), MessageIcon::Information);
}

void ShowStatement(QWidget* parent) {
    ShowMessage(parent, StatementTitle(), StatementText(), MessageIcon::Information);
}

void OpenCheckCarPage() {
    forms::Call(forms::ShowTrainPage, CheckCarAddress());
}

void OpenUpdatePage() {
    forms::Call(forms::ShowTrainPage, UpdateAddress());
}

namespace {

CalendarPathAsker& PathAsker() {
    static CalendarPathAsker asker;
    return asker;
}

QString AskCalendarPath(QWidget* parent, bool save) {
    if (PathAsker())
        return PathAsker()(parent, save);
    const QString filter = QStringLiteral("日历文件 (*.ics);;所有文件 (*)");
    if (save)
        return QFileDialog::getSaveFileName(parent, QStringLiteral("导出日历文件"),
                                            QDir::home().filePath(QStringLiteral("备忘录.ics")),
                                            filter);
    return QFileDialog::getOpenFileName(parent, QStringLiteral("导入日历文件"), QDir::homePath(),
                                        filter);
}

} // namespace

void SetCalendarPathAsker(CalendarPathAsker asker) {
    PathAsker() = std::move(asker);
}

void ExportCalendarFile(QWidget* parent) {
    const QString path = AskCalendarPath(parent, true);
    if (path.isEmpty())
        return;
    const ical::FileOutcome outcome = ical::ExportCalendarFile(memo::NoteDbPath(), path);
    ShowMessage(parent, QStringLiteral("提示"), outcome.message,
                outcome.ok ? MessageIcon::Information : MessageIcon::Exclamation);
}

void ImportCalendarFile(QWidget* parent) {
    const QString path = AskCalendarPath(parent, false);
    if (path.isEmpty())
        return;
    const ical::FileOutcome outcome = ical::ImportCalendarFile(memo::NoteDbPath(), path);
    // The list, today's hint and the calendar's marks show what came in.
    forms::Call(forms::RefreshMainNotes);
    memo::AgendaChanged();
    ShowMessage(parent, QStringLiteral("提示"), outcome.message,
                outcome.ok ? MessageIcon::Information : MessageIcon::Exclamation);
}

} // namespace vantor::pages
