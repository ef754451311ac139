#include "trainfrm.h"

#include "forms.h"
#include "trainquery.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace vantor::train {

QPointer<trainfrm>& trainfrm::instance() {
    static QPointer<trainfrm> window;
    return window;
}

trainfrm* trainfrm::Instance() {
    return instance();
}

trainfrm* trainfrm::ShowInstance() {
    QPointer<trainfrm>& window = instance();
    if (!window) {
        window = new trainfrm();
        // Opens centred on the screen, like the main window.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            window->move(screen->availableGeometry().center() - window->rect().center());
    }
    window->show();
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
    return window;
}

void trainfrm::ShowPage(const QString& address) {
    ShowInstance()->web1->Navigate(address);
}

trainfrm::trainfrm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("trainfrm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("火车时刻查询"));
    resize(800, 600);

    Label1 = new QLabel(QStringLiteral("出发站:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    txtstart = new QLineEdit(this);
    txtstart->setObjectName(QStringLiteral("txtstart"));
    Label2 = new QLabel(QStringLiteral("终点站:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    txtstop = new QLineEdit(this);
    txtstop->setObjectName(QStringLiteral("txtstop"));
    Command1 = new QPushButton(QStringLiteral("查 询"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    web1 = new vantor::WebBrowser(this);
    web1->setObjectName(QStringLiteral("web1"));

    auto* row = new QHBoxLayout;
    row->addWidget(Label1);
    row->addWidget(txtstart, 1);
    row->addSpacing(12);
    row->addWidget(Label2);
    row->addWidget(txtstop, 1);
    row->addSpacing(12);
    row->addWidget(Command1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(row);
    layout->addWidget(web1, 1);

    connect(Command1, &QPushButton::clicked, this, &trainfrm::Command1_Click);
    txtstart->installEventFilter(this);
    txtstop->installEventFilter(this);
    Form_Load();
}

void trainfrm::Form_Load() {
    web1->setSilent(true);
}

void trainfrm::Command1_Click() {
    web1->Navigate(QueryAddress(txtstart->text(), txtstop->text()));
}

void trainfrm::txtstart_KeyDown(int keyCode) {
    if (keyCode == kEnterKey)
        txtstop->setFocus(Qt::OtherFocusReason);
}

void trainfrm::txtstop_KeyDown(int keyCode) {
    if (keyCode == kEnterKey)
        Command1_Click();
}

bool trainfrm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int code = (key == Qt::Key_Return || key == Qt::Key_Enter) ? kEnterKey : key;
        if (watched == txtstart)
            txtstart_KeyDown(code);
        else if (watched == txtstop)
            txtstop_KeyDown(code);
    }
    return QWidget::eventFilter(watched, event); // the key goes on to the box
}

void BindForms() {
    vantor::forms::ShowTrainPage = [](const QString& address) { trainfrm::ShowPage(address); };
}

} // namespace vantor::train
