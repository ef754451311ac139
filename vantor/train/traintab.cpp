#include "traintab.h"

#include "messages.h"
#include "trainfrm.h"
#include "trainquery.h"
#include "webaddresses.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace vantor::train {

TrainTab::TrainTab(QLineEdit* txtstart, QLineEdit* txtstop, QPushButton* Command1,
                   QLabel* lblhuochedingpiao, QWidget* window, QObject* parent)
    : QObject(parent), txtstart_(txtstart), txtstop_(txtstop), command1_(Command1),
      link_(lblhuochedingpiao), window_(window) {
    if (txtstart_)
        txtstart_->installEventFilter(this);
    if (txtstop_)
        txtstop_->installEventFilter(this);
    if (link_) {
        link_->installEventFilter(this);
        link_->setCursor(Qt::PointingHandCursor);
    }
}

void TrainTab::Activate() {
    if (txtstart_)
        txtstart_->setFocus(Qt::OtherFocusReason);
}

void TrainTab::Command1_Click() {
    if (!txtstart_ || !txtstop_)
        return;
    // Tested as typed: a box of spaces passes and queries an empty station.
    if (txtstart_->text().isEmpty() || txtstop_->text().isEmpty()) {
        ShowMessage(window_, QStringLiteral("提示"), QStringLiteral("请输入出发站和终点站！"),
                    MessageIcon::Information);
        return;
    }
    trainfrm* form = trainfrm::ShowInstance();
    form->txtstart->setText(txtstart_->text().trimmed());
    form->txtstop->setText(txtstop_->text().trimmed());
    form->web1->Navigate(QueryAddress(txtstart_->text(), txtstop_->text()));
}

void TrainTab::txtstart_KeyDown(int keyCode) {
    if (keyCode == kEnterKey && txtstop_)
        txtstop_->setFocus(Qt::OtherFocusReason);
}

void TrainTab::txtstop_KeyDown(int keyCode) {
    if (keyCode == kEnterKey)
        Command1_Click();
}

void TrainTab::lblhuochedingpiao_Click() {
    trainfrm::ShowPage(web::TicketUrl());
}

bool TrainTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == txtstart_ || watched == txtstop_)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const int code = (key == Qt::Key_Return || key == Qt::Key_Enter) ? kEnterKey : key;
        if (watched == txtstart_)
            txtstart_KeyDown(code);
        else
            txtstop_KeyDown(code);
    } else if (event->type() == QEvent::MouseButtonRelease && watched == link_ &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        lblhuochedingpiao_Click();
    }
    return QObject::eventFilter(watched, event); // the key goes on to the box
}

} // namespace vantor::train
