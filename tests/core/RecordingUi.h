// A zr::IUserInterface that records what the core shows, installed for the
// lifetime of the object (or, with install false, only given to the camera
// objects a test hands it to).
#pragma once

#include <string>
#include <vector>

#include "UserInterface.h"

namespace zrtest {

struct ShownMessage {
    std::string text;
    std::string caption;
    zr::MessageIcon icon;
};

class RecordingUi : public zr::IUserInterface {
public:
    explicit RecordingUi(bool hasProgressDisplay = true, bool install = true)
        : m_hasProgressDisplay(hasProgressDisplay), m_installed(install) {
        if (m_installed)
            zr::InstallUserInterface(this);
    }
    ~RecordingUi() override {
        if (m_installed)
            zr::InstallUserInterface(nullptr);
    }
    RecordingUi(const RecordingUi&) = delete;
    RecordingUi& operator=(const RecordingUi&) = delete;

    void ShowMessage(const std::string& text, const std::string& caption,
                     zr::MessageIcon icon) override {
        messages.push_back({text, caption, icon});
        operations.push_back("message");
    }
    bool HasProgressDisplay() const override { return m_hasProgressDisplay; }
    void SetStatusText(const std::string& text) override { statusTexts.push_back(text); }
    void ReportProgress(const zr::Progress& p) override { progress.push_back(p); }
    bool StopRequested() const override {
        return stopAfterSteps >= 0 && static_cast<int>(progress.size()) >= stopAfterSteps;
    }

    void BeginLongOperation(const std::string& title) override {
        operations.push_back("begin " + title);
    }
    void EndLongOperation() override { operations.push_back("end"); }

    std::vector<ShownMessage> messages;
    // Long operations as "begin <title>" and "end", with "message" where one was shown.
    std::vector<std::string> operations;
    std::vector<std::string> statusTexts;
    std::vector<zr::Progress> progress;
    int stopAfterSteps = -1; // asks to stop once this many steps were reported

private:
    bool m_hasProgressDisplay;
    bool m_installed;
};

} // namespace zrtest
