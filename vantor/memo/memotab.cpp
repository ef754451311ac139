#include "memotab.h"

#include "addnotefrm.h"
#include "appdir.h"
#include "forms.h"
#include "messages.h"
#include "notelimits.h"
#include "notestore.h"
#include "repairbox.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeWidget>

namespace vantor::memo {

namespace {

// Columns of ListView1: the date and title are shown; content, reminder flag and id are hidden
// and hold what the content box and deleting need.
enum Column { DateColumn = 0, TitleColumn, ContentColumn, TipColumn, IdColumn };

const QString kTitle = QStringLiteral("提示");

void setCell(QTreeWidgetItem* item, int column, const std::optional<QString>& value) {
    if (value && !value->isEmpty())
        item->setText(column, value->trimmed());
}

// Whether the text holds a run of characters with no blank long enough to stall word wrapping:
// for every screen line, wrapping at word boundaries looks ahead for the run's end, so wrapping
// a run costs its length squared (a 64K run took a second, an unbroken 1 MB line minutes).
bool hasLongRun(const QString& text) {
    constexpr int kLongRun = 1000;
    int run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > kLongRun)
            return true;
    }
    return false;
}

} // namespace

QString NoteDbPath() {
    return AppDir() + QStringLiteral("note.db");
}

std::optional<int> TodayNoteCount() {
    const auto count = CountTodayNotes(NoteDbPath());
    if (!count)
        return std::nullopt;
    return *count;
}

void BindForms() {
    forms::ShowAddNoteForm = [](std::optional<QDate> date) { addnotefrm::Show(date); };
    WatchNoteDamage();
}

MemoTab::MemoTab(Controls controls, QObject* parent) : QObject(parent), c_(controls) {
    c_.lbltip->installEventFilter(this);
    c_.ListView1->viewport()->installEventFilter(this);
}

bool MemoTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == c_.lbltip)
            lbltip_Click();
        else if (watched == c_.ListView1->viewport())
            ListView1_Click();
    }
    return QObject::eventFilter(watched, event);
}

void MemoTab::report(const QString& text) {
    ShowMessage(c_.ListView1->window(), kTitle, text, MessageIcon::Exclamation);
}

void MemoTab::TodayNote() {
    const auto count = CountTodayNotes(NoteDbPath());
    if (!count) {
        if (c_.lbltip->window()->isVisible())
            report(DescribeNoteError(count.error()));
        return;
    }
    c_.lbltip->setText(*count < 1 ? QStringLiteral("今天没有什么安排！")
                                  : QStringLiteral("今天你有安排，请注意查看！"));
}

void MemoTab::ShowNote() {
    const auto notes = ReadLatestNotes(NoteDbPath());
    if (!notes) {
        report(DescribeNoteError(notes.error()));
        return;
    }
    for (const NoteRecord& note : *notes) {
        auto* item = new QTreeWidgetItem(c_.ListView1);
        if (note.sdate)
            item->setText(DateColumn, DayText(note.sdate->day));
        setCell(item, TitleColumn, note.stitle);
        // The cell keeps only what the content box shows: a long memo is cut there.
        if (note.scontent && !note.scontent->isEmpty())
            item->setText(ContentColumn, ShownNoteContent(note.scontent->trimmed()));
        setCell(item, TipColumn, note.stip);
        if (note.id)
            item->setText(IdColumn, QString::number(*note.id));
    }
}

void MemoTab::RefreshList() {
    c_.ListView1->clear();
    ShowNote();
}

void MemoTab::DeleteNote() {
    const QList<QTreeWidgetItem*> selected = c_.ListView1->selectedItems();
    if (selected.isEmpty())
        return;
    const auto removed = RemoveNote(NoteDbPath(), selected.front()->text(IdColumn));
    if (!removed) {
        report(DescribeNoteError(removed.error()));
        // Someone else deleted it: show the list as it now is.
        if (removed.error().kind == NoteErrorKind::NoSuchRow)
            RefreshList();
        return;
    }
    RefreshList();
    ShowMessage(c_.ListView1->window(), kTitle, QStringLiteral("备忘录删除成功！"),
                MessageIcon::Information);
}

void MemoTab::ListView1_Click() {
    if (c_.ListView1->topLevelItemCount() == 0)
        return;
    const QList<QTreeWidgetItem*> selected = c_.ListView1->selectedItems();
    if (selected.isEmpty())
        return;
    const QString content = selected.front()->text(ContentColumn).trimmed();
    c_.txtshowinfo->setWordWrapMode(hasLongRun(content)
                                        ? QTextOption::WrapAnywhere
                                        : QTextOption::WrapAtWordBoundaryOrAnywhere);
    c_.txtshowinfo->setPlainText(content);
}

void MemoTab::lbltip_Click() {
    c_.SSTab1->setCurrentIndex(kMemoTab);
}

} // namespace vantor::memo
