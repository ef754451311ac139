#include "addnotefrm.h"
#include "clock.h"

#include "agendamarks.h"
#include "agendastore.h"
#include "forms.h"
#include "memotab.h"
#include "messages.h"
#include "notelimits.h"
#include "notestore.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace vantor {

namespace {

QPointer<addnotefrm>& openEditor() {
    static QPointer<addnotefrm> editor;
    return editor;
}

template <typename W> W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QLabel* caption(QWidget* parent, const char* name, const QString& text) {
    auto* l = named(new QLabel(text, parent), name);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// The entries of cborepeat, in the order of their index.
constexpr agenda::Repeat kRepeats[] = {agenda::Repeat::None, agenda::Repeat::YearlySolar,
                                       agenda::Repeat::YearlyLunar};

const QString kTitle = QStringLiteral("提示");

// The date box's text of a memo: its day, and its time of day when it has one.
QString dateBoxText(const agenda::AgendaItem& item) {
    QString text = memo::DayText(item.date);
    if (item.time)
        text +=
            QLatin1Char(' ') + item.time->toString(item.time->second() ? QStringLiteral("HH:mm:ss")
                                                                       : QStringLiteral("HH:mm"));
    return text;
}

} // namespace

addnotefrm* addnotefrm::Show(std::optional<QDate> date) {
    QPointer<addnotefrm>& editor = openEditor();
    if (!editor) {
        editor = new addnotefrm;
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            editor->move(screen->availableGeometry().center() - editor->rect().center());
    } else if (!date && editor->editingId_) {
        // Asked for a new memo while one was being changed: a fresh editor's boxes.
        editor->setEditing(std::nullopt);
        editor->txttitle->clear();
        editor->txtcontent->clear();
        editor->Form_Load();
    }
    if (date)
        editor->txtdate->setText(memo::DayText(*date));
    editor->show();
    editor->raise();
    editor->activateWindow();
    return editor;
}

addnotefrm* addnotefrm::Edit(const agenda::AgendaItem& item) {
    addnotefrm* editor = Show(item.date);
    editor->setEditing(item.id);
    editor->txtdate->setText(dateBoxText(item));
    editor->txttitle->setText(item.title);
    editor->txtcontent->setPlainText(item.content);
    (item.remind ? editor->Option1 : editor->Option2)->setChecked(true);
    const auto* found = std::find(std::begin(kRepeats), std::end(kRepeats), item.repeat);
    editor->cborepeat->setCurrentIndex(static_cast<int>(found - std::begin(kRepeats)) %
                                       static_cast<int>(std::size(kRepeats)));
    return editor;
}

addnotefrm* addnotefrm::Instance() {
    return openEditor();
}

addnotefrm::addnotefrm() {
    setObjectName(QStringLiteral("addnotefrm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("增加备忘录"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);

    Frame1 = named(new QGroupBox(QStringLiteral("添加"), this), "Frame1");
    Label1 = caption(Frame1, "Label1", QStringLiteral("日期"));
    txtdate = named(new QLineEdit(Frame1), "txtdate");
    Command1 = named(new QPushButton(QStringLiteral("选 择"), Frame1), "Command1");
    Label2 = caption(Frame1, "Label2", QStringLiteral("主题"));
    txttitle = named(new QLineEdit(Frame1), "txttitle");
    Label3 = caption(Frame1, "Label3", QStringLiteral("内容"));
    txtcontent = named(new QPlainTextEdit(Frame1), "txtcontent");
    txtcontent->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtcontent->setTabChangesFocus(true);
    // Wrapping at word boundaries costs the square of the longest unbroken run: a pasted line of
    // 1 MB without a blank would freeze the editor for minutes. Chinese text breaks anywhere.
    txtcontent->setWordWrapMode(QTextOption::WrapAnywhere);
    Label4 = caption(Frame1, "Label4", QStringLiteral("提示"));
    Option1 = named(new QRadioButton(QStringLiteral("是"), Frame1), "Option1");
    Option2 = named(new QRadioButton(QStringLiteral("否"), Frame1), "Option2");
    Label5 = caption(Frame1, "Label5", QStringLiteral("重复"));
    cborepeat = named(new QComboBox(Frame1), "cborepeat");
    cborepeat->addItems(
        {QStringLiteral("不重复"), QStringLiteral("每年（公历）"), QStringLiteral("每年（农历）")});
    cmdadd = named(new QPushButton(QStringLiteral("添 加"), this), "cmdadd");
    cmdclear = named(new QPushButton(QStringLiteral("清 空"), this), "cmdclear");
    cmdexit = named(new QPushButton(QStringLiteral("关 闭"), this), "cmdexit");

    auto* grid = new QGridLayout(Frame1);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(txtdate, 0, 1);
    grid->addWidget(Command1, 0, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(txttitle, 1, 1, 1, 2);
    grid->addWidget(Label3, 2, 0, Qt::AlignTop);
    grid->addWidget(txtcontent, 2, 1, 1, 2);
    grid->addWidget(Label4, 3, 0);
    auto* options = new QHBoxLayout;
    options->addWidget(Option1);
    options->addWidget(Option2);
    options->addStretch();
    grid->addLayout(options, 3, 1, 1, 2);
    grid->addWidget(Label5, 4, 0);
    auto* repeatRow = new QHBoxLayout;
    repeatRow->addWidget(cborepeat);
    repeatRow->addStretch();
    grid->addLayout(repeatRow, 4, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {cmdadd, cmdclear, cmdexit}) {
        b->setFixedSize(73, 25);
        buttons->addWidget(b);
        buttons->addStretch();
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(buttons);
    setFixedSize(420, 370);

    connect(Command1, &QPushButton::clicked, this, &addnotefrm::Command1_Click);
    connect(cmdadd, &QPushButton::clicked, this, &addnotefrm::cmdadd_Click);
    connect(cmdclear, &QPushButton::clicked, this, &addnotefrm::cmdclear_Click);
    connect(cmdexit, &QPushButton::clicked, this, &addnotefrm::cmdexit_Click);

    Form_Load();
}

addnotefrm::~addnotefrm() = default;

void addnotefrm::Form_Load() {
    txtdate->setText(memo::DayText(clocks::Today()));
    Option1->setChecked(true);
    cborepeat->setCurrentIndex(0);
}

void addnotefrm::setEditing(std::optional<qint64> id) {
    editingId_ = id;
    setWindowTitle(id ? QStringLiteral("修改备忘录") : QStringLiteral("增加备忘录"));
    cmdadd->setText(id ? QStringLiteral("保 存") : QStringLiteral("添 加"));
    Frame1->setTitle(id ? QStringLiteral("修改") : QStringLiteral("添加"));
}

void addnotefrm::Command1_Click() {
    forms::Call(forms::ShowDateForm);
}

void addnotefrm::cmdadd_Click() {
    // Too long a memo is refused before anything is written; the boxes keep their text.
    if (const auto tooLong = memo::NoteSizeProblem(txttitle->text(), txtcontent->toPlainText())) {
        ShowMessage(this, kTitle, *tooLong, MessageIcon::Exclamation);
        return;
    }
    const QString path = memo::NoteDbPath();
    const auto fail = [this](const memo::NoteError& error) {
        // Everything typed stays in the boxes.
        ShowMessage(this, kTitle, memo::DescribeNoteError(error), MessageIcon::Exclamation);
        if (error.kind == memo::NoteErrorKind::Date) {
            txtdate->setFocus();
            txtdate->selectAll();
        }
    };
    const std::optional<memo::NoteDate> date = memo::ParseNoteDate(txtdate->text());
    if (!date) {
        fail(
            {memo::NoteErrorKind::Date, QStringLiteral("not a date: \"%1\"").arg(txtdate->text())});
        return;
    }
    agenda::AgendaItem item;
    item.date = date->day;
    item.time = date->time;
    item.title = txttitle->text();
    item.content = txtcontent->toPlainText();
    item.remind = Option1->isChecked();
    item.repeat = kRepeats[std::clamp(cborepeat->currentIndex(), 0,
                                      static_cast<int>(std::size(kRepeats)) - 1)];

    if (editingId_) {
        item.id = *editingId_;
        const auto updated = agenda::UpdateAgendaItem(path, item);
        if (!updated) {
            if (updated.error().kind != memo::NoteErrorKind::NoSuchRow) {
                fail(updated.error());
                return;
            }
            // Deleted meanwhile: nothing is written. The boxes keep what was typed, and the
            // editor turns into a new memo's editor, so that "添 加" can still keep it.
            setEditing(std::nullopt);
            forms::Call(forms::RefreshMainNotes);
            ShowMessage(this, kTitle,
                        QStringLiteral("要修改的备忘录已不存在，可能已被删除，修改没有保存。"),
                        MessageIcon::Exclamation);
            return;
        }
        forms::Call(forms::RefreshMainNotes);
        memo::AgendaChanged();
        ShowMessage(this, kTitle, QStringLiteral("备忘录修改成功！"), MessageIcon::Information);
        return;
    }

    const auto added = agenda::AppendAgendaItem(path, item);
    if (!added) {
        fail(added.error());
        return;
    }
    forms::Call(forms::RefreshMainNotes);
    memo::AgendaChanged();
    ShowMessage(this, kTitle, QStringLiteral("备忘录添加成功！"), MessageIcon::Information);
}

void addnotefrm::cmdclear_Click() {
    txttitle->clear();
    txtcontent->clear();
}

void addnotefrm::cmdexit_Click() {
    close();
}

} // namespace vantor
