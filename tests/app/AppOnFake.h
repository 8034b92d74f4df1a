// The application's rules started on the recording fake of the window seam,
// against the in-process camera (sim/PtyCamera.h) on COM 1. The panel and
// the tools are stand-ins that record what the application asks of them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CameraData.h"
#include "MainFrame.h"
#include "RuleWindowParts.h"
#include "SelectCommTemplate.h"
#include "SerialLineCamera.h"
#include "ZRQ40App.h"
#include "ZRQ40Doc.h"
#include "uikit/fake/FakeShell.h"

namespace apptest {

using zr::ui::fake::FakeDialog;
using zr::ui::fake::FakeFrame;
using zr::ui::fake::FakeShell;

// What the application and the document asked of the panel and the tools.
struct PartsRecord {
    int initialUpdates = 0;
    int updates = 0;
    int manualCommandRuns = 0;
    int commandMenusBuilt = 0;
    int commandMenuActivations = 0;
    int commLogsAdded = 0;
    bool commLogDeveloper = false;
    int connectionChanges = 0;
    bool commandMenuVisible = false;
};

// The commands of a record that wrote (area code without bit 7), or read.
inline std::vector<std::string> CommandsThat(bool writing,
                                             const std::vector<std::string>& commands) {
    std::vector<std::string> chosen;
    for (const std::string& command : commands)
        if ((std::stoi(command.substr(4, 2), nullptr, 16) < 0x80) == writing)
            chosen.push_back(command);
    return chosen;
}
inline std::vector<std::string> WritesOf(const std::vector<std::string>& commands) {
    return CommandsThat(true, commands);
}
inline std::vector<std::string> ReadsOf(const std::vector<std::string>& commands) {
    return CommandsThat(false, commands);
}

// The items of a popup as texts, "-" for a separator.
inline std::vector<std::string> MenuTexts(const FakeFrame& frame, int popup) {
    std::vector<std::string> texts;
    for (const zr::ui::MenuItemState& item : frame.MenuItems(popup))
        texts.push_back(item.id == 0 ? "-" : item.text);
    return texts;
}

class RecordingView : public zr::IDocumentView {
public:
    explicit RecordingView(PartsRecord& record) : m_record(record) {}
    void OnInitialUpdate() override { ++m_record.initialUpdates; }
    void OnUpdate() override { ++m_record.updates; }
    void OnConnectionChanged() override { ++m_record.connectionChanges; }

private:
    PartsRecord& m_record;
};

class RecordingToolWindow : public zr::IToolWindow {
public:
    explicit RecordingToolWindow(PartsRecord& record) : m_record(record) {
        m_record.commandMenuVisible = true;
    }
    bool IsWindowVisible() const override { return m_record.commandMenuVisible; }
    void Activate() override { ++m_record.commandMenuActivations; }

private:
    PartsRecord& m_record;
};

inline zr::WindowParts RecordingParts(PartsRecord& record) {
    zr::WindowParts parts;
    parts.createView = [&record](zr::IPanelDocument&, zr::ui::IShell&) {
        return std::make_unique<RecordingView>(record);
    };
    parts.runManualCommand = [&record](zr::ui::IShell&, std::function<bool()>) {
        ++record.manualCommandRuns;
    };
    parts.createCommandMenu = [&record](zr::ui::IShell&,
                                        std::function<bool()>) -> std::unique_ptr<zr::IToolWindow> {
        ++record.commandMenusBuilt;
        return std::make_unique<RecordingToolWindow>(record);
    };
    parts.addCommunicationLog = [&record](zr::ui::IShell&, zr::CommandDispatcher&, bool developer) {
        ++record.commLogsAdded;
        record.commLogDeveloper = developer;
    };
    return parts;
}

class AppOnFake {
public:
    AppOnFake() {
        theCamera.m_nPort = 0; // as in a fresh process
        shell.FakeSettingsStore().WriteString("Ports", "COM1", camera.DevicePath());
        shell.OnModal(zr::kSelectCommTemplate.id,
                      [](FakeDialog& d) { d.Click(zr::ids::selectcomm::IDC_OPEN); });
    }
    ~AppOnFake() {
        if (app)
            app->ExitInstance();
        app.reset();
        theCamera.Close();
    }

    void Create(std::vector<std::string> arguments = {"zr-vt300dlc"}) {
        shell.SetProgramPath(arguments.front());
        app = std::make_unique<CZRQ40App>(
            shell, std::move(arguments), realParts ? zr::RuleWindowParts() : RecordingParts(parts));
    }

    // Starts the program as if run with `arguments`; true when it came up.
    bool Start(std::vector<std::string> arguments = {"zr-vt300dlc"}) {
        Create(std::move(arguments));
        const bool started = app->InitInstance();
        camera.Forget();
        return started;
    }

    FakeFrame& Frame() { return *shell.Frame(); }
    CZRQ40Doc& Doc() { return *app->Document(); }
    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const auto& m : shell.Messages())
            texts.push_back(m.text);
        return texts;
    }

    zrtest::SerialLineCamera camera;
    FakeShell shell;
    PartsRecord parts;
    bool realParts = false; // the program's own panel and tools instead of stand-ins
    std::unique_ptr<CZRQ40App> app;
};

} // namespace apptest
