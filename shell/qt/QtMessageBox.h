#pragma once

#include <QString>
#include <functional>

#include "UserInterface.h"

class QWidget;

namespace zr {

// Every message box of the program goes through here, so tests can replace
// the modal box with a recorder.
enum class MessageButtons { Ok, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Yes, No, Cancel };

struct MessageBoxRequest {
    QWidget* parent = nullptr;
    QString text;
    QString caption;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    int defaultButton = 0; // the button Enter presses, from the left
};

using MessageBoxHandler = std::function<void(const MessageBoxRequest&)>;
using MessageBoxAnswerer = std::function<MessageAnswer(const MessageBoxRequest&)>;

// Shows a modal box with an OK button (or hands it to the installed handler).
void ShowMessageBox(const QString& text, const QString& caption, MessageIcon icon,
                    QWidget* parent = nullptr);

// Asks with Yes, No and Cancel buttons (or Yes and No), the first one or
// `defaultButton` the default. While a handler is installed the handler
// sees the question and the answerer gives the answer (No when there is no
// answerer), so a test never meets a modal box.
MessageAnswer AskMessageBox(const QString& text, const QString& caption, MessageIcon icon,
                            QWidget* parent = nullptr,
                            MessageButtons buttons = MessageButtons::YesNoCancel,
                            int defaultButton = 0);

// Replaces the modal box; an empty handler restores it. Returns the previous one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// Answers the questions of AskMessageBox while a handler is installed.
MessageBoxAnswerer SetMessageBoxAnswerer(MessageBoxAnswerer answerer);

// The application's title, "ZR-VT300DLC", the default caption of message boxes.
QString AppTitle();

} // namespace zr
