#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace msgbox {

enum class MessageIcon { Information, Exclamation, Error, Question };

struct MessageRecord {
    QString title;
    QString text;
    MessageIcon icon;
};

// A modal box with one OK button, or, while a test has installed a sink, a record handed to the
// sink without blocking. Lines of the text may be separated by CR LF.
void ShowMessage(QWidget* parent, const QString& title, const QString& text,
                 MessageIcon icon = MessageIcon::Information);

// A modal question with the buttons 是 and 否 (否 is the default); true when the user chose 是.
// While a question sink is installed, the sink answers instead. With only a message sink
// installed, the question is recorded there (icon Question) and answered 否, so that a test that
// did not expect a question never loses data by it.
bool AskYesNo(QWidget* parent, const QString& title, const QString& text);

using MessageSink = std::function<void(const MessageRecord&)>;
void SetMessageSink(MessageSink sink);

using QuestionSink = std::function<bool(const MessageRecord&)>;
void SetQuestionSink(QuestionSink sink);

} // namespace msgbox
