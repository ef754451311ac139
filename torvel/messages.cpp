#include "messages.h"

#include <QMessageBox>

namespace torvel {

namespace {
MessageSink& Sink() {
    static MessageSink value;
    return value;
}
} // namespace

void SetMessageSink(MessageSink sink) {
    Sink() = std::move(sink);
}

void ShowMessage(QWidget* parent, const QString& title, const QString& text, MessageIcon icon) {
    if (Sink()) {
        Sink()(MessageRecord{title, text, icon});
        return;
    }
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    switch (icon) {
    case MessageIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageIcon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    box.exec();
}

} // namespace torvel
