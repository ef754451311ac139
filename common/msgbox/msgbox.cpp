#include "msgbox.h"

#include <QMessageBox>

namespace msgbox {

namespace {

MessageSink& messageSink() {
    static MessageSink value;
    return value;
}

QuestionSink& questionSink() {
    static QuestionSink value;
    return value;
}

QMessageBox::Icon boxIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// Qt draws a lone CR as a glyph; the texts are written with CR LF.
QString boxText(const QString& text) {
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

void SetMessageSink(MessageSink sink) {
    messageSink() = std::move(sink);
}

void SetQuestionSink(QuestionSink sink) {
    questionSink() = std::move(sink);
}

void ShowMessage(QWidget* parent, const QString& title, const QString& text, MessageIcon icon) {
    if (messageSink()) {
        messageSink()(MessageRecord{title, text, icon});
        return;
    }
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(boxText(text));
    box.setStandardButtons(QMessageBox::Ok);
    box.setIcon(boxIcon(icon));
    box.exec();
}

bool AskYesNo(QWidget* parent, const QString& title, const QString& text) {
    const MessageRecord record{title, text, MessageIcon::Question};
    if (questionSink())
        return questionSink()(record);
    if (messageSink()) {
        messageSink()(record);
        return false;
    }
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(boxText(text));
    box.setIcon(QMessageBox::Question);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

} // namespace msgbox
