#include "addnotefrm.h"

#include "forms.h"
#include "memotab.h"
#include "messages.h"
#include "notelimits.h"
#include "notestore.h"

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

} // namespace

addnotefrm* addnotefrm::Show(std::optional<QDate> date) {
    QPointer<addnotefrm>& editor = openEditor();
    if (!editor) {
        editor = new addnotefrm;
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            editor->move(screen->availableGeometry().center() - editor->rect().center());
    }
    if (date)
        editor->txtdate->setText(memo::DayText(*date));
    editor->show();
    editor->raise();
    editor->activateWindow();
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
    setFixedSize(420, 340);

    connect(Command1, &QPushButton::clicked, this, &addnotefrm::Command1_Click);
    connect(cmdadd, &QPushButton::clicked, this, &addnotefrm::cmdadd_Click);
    connect(cmdclear, &QPushButton::clicked, this, &addnotefrm::cmdclear_Click);
    connect(cmdexit, &QPushButton::clicked, this, &addnotefrm::cmdexit_Click);

    Form_Load();
}

addnotefrm::~addnotefrm() = default;

void addnotefrm::Form_Load() {
    txtdate->setText(memo::DayText(QDate::currentDate()));
    Option1->setChecked(true);
}

void addnotefrm::Command1_Click() {
    forms::Call(forms::ShowDateForm);
}

void addnotefrm::cmdadd_Click() {
    const QString flag = Option1->isChecked() ? QStringLiteral("是") : QStringLiteral("否");
    // Too long a memo is refused before anything is written; the boxes keep their text.
    if (const auto tooLong = memo::NoteSizeProblem(txttitle->text(), txtcontent->toPlainText())) {
        ShowMessage(this, QStringLiteral("提示"), *tooLong, MessageIcon::Exclamation);
        return;
    }
    const auto added = memo::AppendNote(memo::NoteDbPath(), txtdate->text(), txttitle->text(),
                                        txtcontent->toPlainText(), flag);
    if (!added) {
        // Everything typed stays in the boxes.
        ShowMessage(this, QStringLiteral("提示"), memo::DescribeNoteError(added.error()),
                    MessageIcon::Exclamation);
        if (added.error().kind == memo::NoteErrorKind::Date) {
            txtdate->setFocus();
            txtdate->selectAll();
        }
        return;
    }
    forms::Call(forms::RefreshMainNotes);
    ShowMessage(this, QStringLiteral("提示"), QStringLiteral("备忘录添加成功！"),
                MessageIcon::Information);
}

void addnotefrm::cmdclear_Click() {
    txttitle->clear();
    txtcontent->clear();
}

void addnotefrm::cmdexit_Click() {
    close();
}

} // namespace vantor
