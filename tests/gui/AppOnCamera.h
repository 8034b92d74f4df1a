// The whole program started against the in-process camera (sim/PtyCamera.h):
// COM 1 maps to the camera's pseudo-terminal, the selection dialog is closed
// with OPEN, and the initial read has run. Registers set on `camera` before
// Start() are what the program reads.
#pragma once

#include <QStringList>
#include <memory>

#include "CameraData.h"
#include "GuiTestSupport.h"
#include "MainFrame.h"
#include "PtyCamera.h"
#include "SelectCommDlg.h"
#include "SelectCommTemplate.h"
#include "ZRQ40App.h"
#include "ZRQ40Doc.h"
#include "ZRQ40View.h"

namespace guitest {

class AppOnCamera {
public:
    // `factoryPolls`: how many polls the camera answers busy after a factory set.
    explicit AppOnCamera(int factoryPolls = zrsim::CameraModel::kDefaultFactoryPolls)
        : camera(zrsim::Identity{}, factoryPolls) {
        QSettings settings = ProgramSettings();
        settings.clear();
        settings.setValue(QStringLiteral("Ports/COM1"), QString::fromStdString(camera.DevicePath()));
    }

    ~AppOnCamera() {
        if (app)
            app->ExitInstance();
        app.reset();
        theCamera.Close();
    }

    // Starts the program as if run with `arguments`; true when it came up.
    bool Start(const QStringList& arguments = {QStringLiteral("zr-vt300dlc")}) {
        app = std::make_unique<CZRQ40App>(arguments);
        WhenModal<CSelectCommDlg>(
            [](CSelectCommDlg* dialog) { Click(dialog->Controls().Button(zr::ids::selectcomm::IDC_OPEN)); });
        const bool started = app->InitInstance();
        camera.Forget();
        return started;
    }

    CMainFrame& Frame() { return *app->MainFrame(); }
    CZRQ40Doc& Doc() { return *app->Document(); }
    CZRQ40View& View() { return *app->View(); }
    QAbstractButton* Button(int id) { return View().Controls().Button(id); }

    // Puts a kept value into theCamera and refreshes the panel, as after a read.
    void ShowStored(int index, int value) {
        theCamera.SetValue(index, value, false);
        Doc().UpdateAllViews();
    }

    zrsim::PtyCamera camera;
    MessageRecorder messages;
    std::unique_ptr<CZRQ40App> app;
};

}  // namespace guitest
