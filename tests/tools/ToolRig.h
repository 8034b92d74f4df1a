// The engineering tools against the recording fake of the window seam and
// the simulated camera on a pseudo-terminal: the fake plays the user and
// records every message box, the camera's error display included (it goes to
// the same boxes, as in the program), and the camera records every frame.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CameraData.h"
#include "SerialLineCamera.h"
#include "UserInterface.h"
#include "uikit/fake/FakeShell.h"

// The fake shell, keeping hold of the log windows it made.
class ToolShell : public zr::ui::fake::FakeShell {
public:
    std::unique_ptr<zr::ui::ILogWindow> CreateLogWindow(zr::ui::ILogWindowEvents& events) override {
        auto window = FakeShell::CreateLogWindow(events);
        logWindows.push_back(static_cast<zr::ui::fake::FakeLogWindow*>(window.get()));
        return window;
    }
    std::vector<zr::ui::fake::FakeLogWindow*> logWindows;
};

class ToolRig : public ::testing::Test, public zr::IUserInterface {
protected:
    ToolRig() {
        m_previousUi = zr::InstalledUserInterface();
        zr::InstallUserInterface(this);
    }
    ~ToolRig() override {
        theCamera.Close();
        zr::InstallUserInterface(m_previousUi);
    }

    // A channel opened afresh is in no doubt, whatever an earlier test left.
    void SetUp() override {
        ASSERT_EQ(theCamera.OpenDevice(sim.DevicePath(), 9600, 8, 0, 0), 0);
        theCamera.SetInDoubt(false);
    }

    // The camera's errors are message boxes of the program.
    void ShowMessage(const std::string& text, const std::string& caption,
                     zr::MessageIcon icon) override {
        shell.ShowMessageBox({text, caption, icon, zr::ui::MessageButtons::Ok});
    }
    bool HasProgressDisplay() const override { return false; }
    void SetStatusText(const std::string&) override {}
    void ReportProgress(const zr::Progress& p) override { progress.push_back(p); }
    void BeginLongOperation(const std::string& title) override {
        operations.push_back("begin " + title);
    }
    void EndLongOperation() override { operations.push_back("end"); }
    // The progress window's Cancel, pressed once this many steps were shown.
    bool StopRequested() const override {
        return stopAfterSteps > 0 && static_cast<int>(progress.size()) >= stopAfterSteps;
    }

    int stopAfterSteps = 0;
    std::vector<zr::Progress> progress;
    std::vector<std::string> operations;

    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const zr::ui::MessageRequest& m : shell.Messages())
            texts.push_back(m.text);
        return texts;
    }

    ToolShell shell;
    zrtest::SerialLineCamera sim;

private:
    zr::IUserInterface* m_previousUi = nullptr;
};
