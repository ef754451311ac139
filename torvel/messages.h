#pragma once

#include "msgbox.h"

namespace torvel {

// Every message box of torvel goes through the one router that Vantor shares.
using msgbox::AskYesNo;
using msgbox::MessageIcon;
using msgbox::MessageRecord;
using msgbox::MessageSink;
using msgbox::QuestionSink;
using msgbox::SetMessageSink;
using msgbox::SetQuestionSink;
using msgbox::ShowMessage;

} // namespace torvel
