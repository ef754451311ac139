#include "memotab.h"

#include "addnotefrm.h"
#include "agendamarks.h"
#include "agendastore.h"
#include "clock.h"
#include "datafolder.h"
#include "forms.h"
#include "messages.h"
#include "notecheck.h"
#include "notelimits.h"
#include "noterepair.h"
#include "notestore.h"
#include "repairbox.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSet>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>

namespace vantor::memo {

namespace {

// Columns of ListView1: the date and title are shown; content, reminder flag and id are hidden
// and hold what the content box and deleting need.
enum Column { DateColumn = 0, TitleColumn, ContentColumn, TipColumn, IdColumn };

const QString kTitle = QStringLiteral("提示");

// The date column: the day, and the time of day of a memo that has one.
QString dateCell(const NoteDate& date) {
    QString text = DayText(date.day);
    if (date.time)
        text +=
            QLatin1Char(' ') + date.time->toString(date.time->second() ? QStringLiteral("HH:mm:ss")
                                                                       : QStringLiteral("HH:mm"));
    return text;
}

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
    const QString path = NoteDbFile([](const QString& problem) {
        ShowMessage(nullptr, QStringLiteral("提示"), problem, MessageIcon::Exclamation);
    });
    // The one place where what killed runs left beside the memo book is cleared away: every part
    // of the program (lists, agenda, marks, reminders, import and export) asks here before it
    // first opens the file, and the data folder has just been settled. The store itself stays
    // free of it, so that tools and tests see exactly the files they made.
    static QSet<QString> cleaned;
    if (!cleaned.contains(path)) {
        cleaned.insert(path);
        CleanUpNoteFolder(path);
    }
    return path;
}

std::optional<int> TodayNoteCount() {
    const auto count = agenda::CountAgendaOn(NoteDbPath(), clocks::Today());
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
    connect(c_.ListView1, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { ListView1_DblClick(item); });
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
    const auto count = agenda::CountAgendaOn(NoteDbPath(), clocks::Today());
    if (!count) {
        // A damaged book is the repair question's to tell.
        if (c_.lbltip->window()->isVisible() && !IsNoteDbDamaged(NoteDbPath()))
            report(DescribeNoteError(count.error()));
        return;
    }
    c_.lbltip->setText(*count < 1 ? QStringLiteral("今天没有什么安排！")
                                  : QStringLiteral("今天你有安排，请注意查看！"));
}

void MemoTab::ShowNote() {
    const auto notes = ReadLatestNotes(NoteDbPath());
    if (!notes) {
        // A damaged book that cannot be read at all is the repair question's to tell; it said
        // that the list shows only what can still be read.
        if (!IsNoteDbDamaged(NoteDbPath()))
            report(DescribeNoteError(notes.error()));
        return;
    }
    int dateWidth = c_.ListView1->columnWidth(DateColumn);
    for (const NoteRecord& note : *notes) {
        auto* item = new QTreeWidgetItem(c_.ListView1);
        if (note.sdate) {
            item->setText(DateColumn, dateCell(*note.sdate));
            // A time of day needs more room than the column's designed width.
            if (note.sdate->time)
                dateWidth = std::max(
                    dateWidth,
                    c_.ListView1->fontMetrics().horizontalAdvance(item->text(DateColumn)) + 12);
        }
        setCell(item, TitleColumn, note.stitle);
        // The cell keeps only what the content box shows: a long memo is cut there.
        if (note.scontent && !note.scontent->isEmpty())
            item->setText(ContentColumn, ShownNoteContent(note.scontent->trimmed()));
        setCell(item, TipColumn, note.stip);
        if (note.id)
            item->setText(IdColumn, QString::number(*note.id));
    }
    const int shownDate = c_.ListView1->columnWidth(DateColumn);
    if (dateWidth > shownDate) {
        // The title column gives up what the date column gains, so that the list still fits
        // without a horizontal scroll bar.
        const int grow = dateWidth - shownDate;
        const int title = c_.ListView1->columnWidth(TitleColumn);
        if (shownDate + title + grow > c_.ListView1->contentsRect().width())
            c_.ListView1->setColumnWidth(TitleColumn, std::max(title - grow, title / 2));
        c_.ListView1->setColumnWidth(DateColumn, dateWidth);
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
    // A slip of the mouse must not cost a memo.
    const QString title = selected.front()->text(TitleColumn);
    if (!AskYesNo(c_.ListView1->window(), kTitle,
                  QStringLiteral("确定要删除备忘录“%1”吗？").arg(title)))
        return;
    const auto removed = RemoveNote(NoteDbPath(), selected.front()->text(IdColumn));
    if (!removed) {
        report(DescribeNoteError(removed.error()));
        // Someone else deleted it: show the list as it now is.
        if (removed.error().kind == NoteErrorKind::NoSuchRow) {
            RefreshList();
            TodayNote();
        }
        return;
    }
    RefreshList();
    TodayNote(); // the memo may have been today's
    AgendaChanged();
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

void MemoTab::ListView1_DblClick(QTreeWidgetItem* item) {
    if (!item)
        return;
    bool isNumber = false;
    const qint64 id = item->text(IdColumn).trimmed().toLongLong(&isNumber);
    if (!isNumber)
        return;
    const auto memo = agenda::ReadAgendaItem(NoteDbPath(), id);
    if (!memo) {
        if (memo.error().kind == NoteErrorKind::NoSuchRow) {
            report(QStringLiteral("要修改的备忘录已不存在，可能已被删除。"));
            RefreshList();
        } else {
            report(DescribeNoteError(memo.error()));
        }
        return;
    }
    addnotefrm::Edit(*memo);
}

void MemoTab::lbltip_Click() {
    c_.SSTab1->setCurrentIndex(kMemoTab);
}

} // namespace vantor::memo
