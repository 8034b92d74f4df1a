#pragma once

#include "UserInterface.h"

namespace zrctl {

// Shows the core's messages (the "ERROR - ..." texts, "Board Open Error")
// as lines on stderr. The camera object's own progress texts are not shown:
// zrctl reports progress itself where it is wanted.
class StderrUserInterface : public zr::IUserInterface {
public:
    void ShowMessage(const std::string& text, const std::string& caption, zr::MessageIcon icon) override;
    bool HasProgressDisplay() const override { return false; }
    void SetStatusText(const std::string&) override {}
};

// Installs the interface for the lifetime of the object.
class ScopedStderrUserInterface {
public:
    ScopedStderrUserInterface();
    ~ScopedStderrUserInterface();
    ScopedStderrUserInterface(const ScopedStderrUserInterface&) = delete;
    ScopedStderrUserInterface& operator=(const ScopedStderrUserInterface&) = delete;

private:
    StderrUserInterface m_ui;
    zr::IUserInterface* m_previous;
};

}  // namespace zrctl
