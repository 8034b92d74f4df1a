#pragma once

#include "Progress.h"
#include "UserInterface.h"

namespace zrctl {

// Shows the core's messages (the "ERROR - ..." texts, "Board Open Error")
// on stderr as zrctl's own messages are shown, and the steps of its long operations as a progress
// line. The camera object's single-parameter texts are not shown: zrctl
// prints its results itself. A stop is asked for after Ctrl+C or SIGTERM.
class StderrUserInterface : public zr::IUserInterface {
public:
    void ShowMessage(const std::string& text, const std::string& caption,
                     zr::MessageIcon icon) override;
    bool HasProgressDisplay() const override { return false; }
    void SetStatusText(const std::string&) override {}
    void ReportProgress(const zr::Progress& progress) override;
    bool StopRequested() const override;

    // Ends the progress line, so what follows starts on a line of its own.
    void EndProgress() { m_line.Finish(); }

private:
    Progress m_line;
};

// Installs the interface for the lifetime of the object.
class ScopedStderrUserInterface {
public:
    ScopedStderrUserInterface();
    ~ScopedStderrUserInterface();
    ScopedStderrUserInterface(const ScopedStderrUserInterface&) = delete;
    ScopedStderrUserInterface& operator=(const ScopedStderrUserInterface&) = delete;

    StderrUserInterface& Ui() { return m_ui; }

private:
    StderrUserInterface m_ui;
    zr::IUserInterface* m_previous;
    StderrUserInterface* m_previousStderr;
};

} // namespace zrctl
