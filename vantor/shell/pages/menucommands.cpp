#include "menucommands.h"

#include "agendamarks.h"
#include "forms.h"
#include "holidayupdate.h"
#include "icalendar.h"
#include "memotab.h"
#include "messages.h"
#include "pagetexts.h"
#include "webaddresses.h"

#include <QCoreApplication>
#include <QDate>
#include <QPointer>
#include <QTimer>
#include <QWidget>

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

// One download at a time for the menu and the automatic check; the user who asked while the
// automatic check ran still hears how it ended.
struct HolidayDownload {
    holidays::HolidayUpdater* updater = nullptr;
    bool tellUser = false;
    QPointer<QWidget> parent;
};

HolidayDownload& Download() {
    static HolidayDownload download;
    if (!download.updater) {
        download.updater = new holidays::HolidayUpdater(QCoreApplication::instance());
        QObject::connect(download.updater, &holidays::HolidayUpdater::finished,
                         [](bool, const QString& message) {
                             HolidayDownload& d = Download();
                             if (d.tellUser)
                                 ShowMessage(d.parent, QStringLiteral("提示"), message,
                                             MessageIcon::Information);
                             d.tellUser = false;
                         });
    }
    return download;
}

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

void UpdateHolidays(QWidget* parent) {
    HolidayDownload& d = Download();
    d.tellUser = true;
    d.parent = parent;
    d.updater->start(QUrl(web::HolidaysUrl()));
}

void CheckHolidaysAutomatically(const QDate& today) {
    if (!holidays::AutomaticCheckDue(today, holidays::LastAutomaticCheck(), holidays::Holidays()))
        return;
    holidays::RecordAutomaticCheck(today);
    Download().updater->start(QUrl(web::HolidaysUrl()));
}

void StartHolidayChecks() {
    static QTimer* timer = nullptr;
    if (timer)
        return;
    timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [] {
        timer->setInterval(6 * 60 * 60 * 1000);
        CheckHolidaysAutomatically(QDate::currentDate());
    });
    timer->start(60 * 1000);
}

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
