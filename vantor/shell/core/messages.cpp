#include "messages.h"

#include <QMessageBox>

namespace vantor {

namespace {
MessageSink& sink() {
    static MessageSink value;
    return value;
}
} // namespace

void SetMessageSink(MessageSink s) {
    sink() = std::move(s);
}

void ShowMessage(QWidget* parent, const QString& title, const QString& text, MessageIcon icon) {
    if (sink()) {
        sink()(MessageRecord{title, text, icon});
        return;
    }
    QMessageBox box(parent);
    box.setWindowTitle(title);
    // Lines are separated by CR LF, as the messages are written; Qt draws a lone CR as a glyph.
    box.setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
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

} // namespace vantor
