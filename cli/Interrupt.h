#pragma once

#include <string>

#include "Message.h"

namespace zrctl {

// Ctrl+C and SIGTERM while zrctl talks to the camera. The first one lets the
// exchange in progress finish (the camera is never left mid-exchange, so the
// next run finds it ready), after which the command stops before its next
// transaction and saves nothing. A second one ends zrctl at once. Installed
// for the lifetime of the object (the platform's part: posix/, win/).
class InterruptHandler {
public:
    InterruptHandler();
    ~InterruptHandler();
    InterruptHandler(const InterruptHandler&) = delete;
    InterruptHandler& operator=(const InterruptHandler&) = delete;
};

// The line a second Ctrl+C prints before it ends zrctl (null: none); it
// must stay valid until it is replaced.
void SetInterruptAtOnceLine(const char* line);

// While it lives, a second Ctrl+C says this message as it ends zrctl.
class ScopedInterruptAtOnceMessage {
public:
    explicit ScopedInterruptAtOnceMessage(const std::string& text)
        : m_line(kMessagePrefix + text + "\n") {
        SetInterruptAtOnceLine(m_line.c_str());
    }
    ~ScopedInterruptAtOnceMessage() { SetInterruptAtOnceLine(nullptr); }
    ScopedInterruptAtOnceMessage(const ScopedInterruptAtOnceMessage&) = delete;
    ScopedInterruptAtOnceMessage& operator=(const ScopedInterruptAtOnceMessage&) = delete;

private:
    std::string m_line;
};

// The signal that asked zrctl to stop (SIGINT 2, SIGTERM 15), 0 when none.
int InterruptSignal();

// The exit status of a run stopped by the signal: 128 + its number.
inline int InterruptExitStatus(int signal) {
    return 128 + signal;
}

} // namespace zrctl
