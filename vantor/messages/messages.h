#pragma once

#include "msgbox.h"

namespace vantor {

// Every message box of Vantor goes through the one router that torvel shares.
using msgbox::AskYesNo;
using msgbox::MessageIcon;
using msgbox::MessageRecord;
using msgbox::MessageSink;
using msgbox::QuestionSink;
using msgbox::SetMessageSink;
using msgbox::SetQuestionSink;
using msgbox::ShowMessage;

} // namespace vantor
