#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace torvel {

enum class MessageIcon { Information, Exclamation, Error };

struct MessageRecord {
    QString title;
    QString text;
    MessageIcon icon;
};

// Every message box of torvel goes through here: a modal box with one OK button, or, while a
// test has installed a sink, a record handed to the sink without blocking.
void ShowMessage(QWidget* parent, const QString& title, const QString& text,
                 MessageIcon icon = MessageIcon::Information);

using MessageSink = std::function<void(const MessageRecord&)>;
void SetMessageSink(MessageSink sink);

} // namespace torvel
