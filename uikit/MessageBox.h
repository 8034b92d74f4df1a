#pragma once

#include <string>

#include "MessageIcon.h"

namespace zr::ui {

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

struct MessageRequest {
    std::string text;    // UTF-8; '\n' breaks the line
    std::string caption; // UTF-8
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    // The button Enter presses, from the left (1: No of a Yes/No box).
    int defaultButton = 0;
};

// Modal message boxes, owned by the program's active window (none before the
// main window exists). The box's close box / Esc answers Cancel where there
// is a Cancel button, else Ok (Ok box) or No (YesNo box).
class IMessageBoxes {
public:
    virtual ~IMessageBoxes() = default;

    virtual MessageAnswer ShowMessageBox(const MessageRequest& request) = 0;
    // The simple beep.
    virtual void Beep() = 0;
};

} // namespace zr::ui
