// The whole Qt program started against the in-process camera
// (sim/PtyCamera.h): COM 1 maps to the camera's pseudo-terminal, the
// selection dialog is closed with OPEN, and the initial read has run.
// Registers set on `camera` before Start() are what the program reads.
#pragma once

#include <QLabel>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "CameraData.h"
#include "GuiTestSupport.h"
#include "MainFrame.h"
#include "PtyCamera.h"
#include "QtDialog.h"
#include "QtFrame.h"
#include "QtProgram.h"
#include "QtShell.h"
#include "RuleWindowParts.h"
#include "SelectCommTemplate.h"
#include "ZRQ40App.h"
#include "ZRQ40Doc.h"
#include "ZRQ40View.h"

namespace guitest {

// The controls of the modal dialog that is up.
inline const zr::DialogControls& ModalControls(zr::qt::DialogWindow* window) {
    return window->Dialog().Controls();
}

// Runs `act` on the selection dialog once it is up.
inline void WhenSelectComm(std::function<void(zr::qt::DialogWindow*)> act) {
    WhenModal<zr::qt::DialogWindow>(std::move(act));
}

inline void ClickOpen(zr::qt::DialogWindow* dialog) {
    Click(ModalControls(dialog).Button(zr::ids::selectcomm::IDC_OPEN));
}

// The commands of a record that wrote (area code without bit 7); a write of
// every setting is followed by a read-back of what it wrote.
inline std::vector<std::string> WritesOf(const std::vector<std::string>& commands) {
    std::vector<std::string> writes;
    for (const std::string& command : commands)
        if (std::stoi(command.substr(4, 2), nullptr, 16) < 0x80)
            writes.push_back(command);
    return writes;
}

class AppOnCamera {
public:
    // `factoryPolls`: how many polls the camera answers busy after a factory set.
    explicit AppOnCamera(int factoryPolls = zrsim::CameraModel::kDefaultFactoryPolls)
        : camera(zrsim::Identity{}, factoryPolls) {
        QSettings settings = ProgramSettings();
        settings.clear();
        settings.setValue(QStringLiteral("Ports/COM1"),
                          QString::fromStdString(camera.DevicePath()));
    }

    ~AppOnCamera() {
        if (app)
            app->ExitInstance();
        app.reset();
        shell.reset();
        theCamera.Close();
    }

    // Builds the program as if run with `arguments`, without starting it.
    void Create(const QStringList& arguments = {QStringLiteral("zr-vt300dlc")}) {
        app.reset();
        shell = makeShell ? makeShell(arguments) : std::make_unique<zr::qt::QtShell>(arguments);
        app = std::make_unique<CZRQ40App>(*shell, zr::qt::ToStdArguments(arguments),
                                          zr::RuleWindowParts());
    }

    // Starts the program as if run with `arguments`; true when it came up.
    bool Start(const QStringList& arguments = {QStringLiteral("zr-vt300dlc")}) {
        Create(arguments);
        WhenSelectComm(ClickOpen);
        const bool started = app->InitInstance();
        camera.Forget();
        return started;
    }

    zr::qt::QtFrame& Frame() { return *shell->Frame(); }
    CMainFrame& MainFrame() { return *app->MainFrame(); }
    CZRQ40Doc& Doc() { return *app->Document(); }
    CZRQ40View& View() { return *dynamic_cast<CZRQ40View*>(app->View()); }
    // The panel's widgets on the Qt shell.
    const zr::DialogControls& Controls() {
        return dynamic_cast<zr::qt::QtDialog&>(View().Form()).Controls();
    }
    QAbstractButton* Button(int id) { return Controls().Button(id); }
    QWidget* PanelWidget() { return dynamic_cast<zr::qt::QtDialog&>(View().Form()).Widget(); }
    QString StatusText() { return Frame().Pane(zr::ui::kMessagePane)->text(); }
    QString ComPortText() { return Frame().Pane(zr::ui::kChannelPane)->text(); }

    // Puts a kept value into theCamera and refreshes the panel, as after a read.
    void ShowStored(int index, int value) {
        theCamera.SetValue(index, value, false);
        Doc().UpdateAllViews();
    }

    // Builds the shell in place of a plain QtShell (one that watches it, say).
    std::function<std::unique_ptr<zr::qt::QtShell>(const QStringList&)> makeShell;
    zrsim::PtyCamera camera;
    MessageRecorder messages;
    std::unique_ptr<zr::qt::QtShell> shell;
    std::unique_ptr<CZRQ40App> app;
};

} // namespace guitest
