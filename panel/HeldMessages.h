#pragma once

#include <string>
#include <vector>

#include "UserInterface.h"

namespace zr {

// An interface installed over the one before it for a while: what it does
// not take itself goes on to that one. Uninstalls itself at its end.
class PassingUserInterface : public IUserInterface {
public:
    PassingUserInterface() : m_previous(InstalledUserInterface()) { InstallUserInterface(this); }
    ~PassingUserInterface() override { InstallUserInterface(m_previous); }
    PassingUserInterface(const PassingUserInterface&) = delete;
    PassingUserInterface& operator=(const PassingUserInterface&) = delete;

    bool HasProgressDisplay() const override { return zr::HasProgressDisplay(m_previous); }
    void SetStatusText(const std::string& text) override { ShowStatusText(m_previous, text); }
    void ReportProgress(const Progress& progress) override {
        zr::ReportProgress(m_previous, progress);
    }
    bool StopRequested() const override { return zr::StopRequested(m_previous); }
    void BeginLongOperation(const std::string& title) override {
        if (m_previous)
            m_previous->BeginLongOperation(title);
    }
    void EndLongOperation() override {
        if (m_previous)
            m_previous->EndLongOperation();
    }

protected:
    IUserInterface* Previous() const { return m_previous; }

private:
    IUserInterface* m_previous;
};

// Installed while an operation runs whose failure its caller tells in one
// box of its own: the messages the core would show meanwhile (a
// communication error) are kept, in order, to be that box's reason.
class HeldMessages : public PassingUserInterface {
public:
    void ShowMessage(const std::string& text, const std::string& caption,
                     MessageIcon icon) override {
        m_messages.push_back({text, caption, icon});
    }

    // The kept texts, one a line; empty when there were none.
    std::string Text() const {
        std::string text;
        for (const Message& m : m_messages)
            text += (text.empty() ? "" : "\n") + m.text;
        return text;
    }
    // Shows what was kept as it would have been shown (the caller has no
    // box of its own for this outcome).
    void ShowKept() {
        for (const Message& m : m_messages)
            ShowUserMessage(Previous(), m.text, m.caption, m.icon);
        m_messages.clear();
    }
    // `message`, with what was kept as its reason on the lines after it.
    std::string WithReason(const std::string& message) const {
        const std::string reason = Text();
        return reason.empty() ? message : message + "\n" + reason;
    }

private:
    struct Message {
        std::string text;
        std::string caption;
        MessageIcon icon;
    };
    std::vector<Message> m_messages;
};

} // namespace zr
