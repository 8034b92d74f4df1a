#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstring>
#include <memory>

#include "DialogUnits.h"
#include "QtProgram.h"
#include "QtFrame.h"
#include "QtShell.h"
#include "SingleInstance.h"
#include "RuleWindowParts.h"
#include "SimulatedCameraProcess.h"
#include "ZRQ40App.h"
#include "ZrVersion.h"

namespace {

// --version and --help are answered before the toolkit starts, so they work
// without a display.
bool AnsweredBeforeToolkit(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s\n", zr::VersionLine("zr-vt300dlc").c_str());
            return true;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("Usage: zr-vt300dlc [--simulate] [FILE.zr]\n"
                        "Controls a ZR-VT300DLC camera over its serial line.\n\n"
                        "  FILE.zr     settings to open at start and send to the camera\n"
                        "  --simulate  use the simulated camera\n"
                        "  --version   print the version and the platform, then exit\n"
                        "  -h, --help  print this help, then exit\n");
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (AnsweredBeforeToolkit(argc, argv))
        return 0;
    QApplication application(argc, argv);
    QApplication::setFont(zr::WithJapaneseFallback(QApplication::font()));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/zr-vt300dlc.png")));
    zr::qt::QtShell shell(QCoreApplication::arguments());
    const std::vector<std::string> arguments = zr::qt::ToStdArguments(QCoreApplication::arguments());

    // A .zr opened while the program runs goes to the running program; a
    // second program would only compete for the camera's port.
    zr::qt::SingleInstance instance;
    if (!instance.BecomeFirst()) {
        if (instance.HandOver(zr::ParseCommandLine(arguments).fileName))
            return 0;
        shell.ShowMessageBox({"ZR-VT300DLC is already running and is not answering yet (it may still be "
                              "asking for the communication system). Try again when its window is open.",
                              "ZR-VT300DLC", zr::MessageIcon::Exclamation});
        return 1;
    }
    instance.SetReceiver({[&shell] { return dynamic_cast<zr::qt::QtFrame*>(shell.MainFrame()) != nullptr; },
                          [&shell](const std::string& path) {
                              if (auto* frame = dynamic_cast<zr::qt::QtFrame*>(shell.MainFrame()))
                                  frame->OpenHandedOverFile(path);
                          }});
    std::unique_ptr<zr::SimulatedCameraProcess> simulatedCamera;
    CZRQ40App app(shell, arguments, zr::RuleWindowParts());
    app.SetSimulatedCameraStarter([&] { zr::qt::StartSimulatedCamera(simulatedCamera, shell); });
    return app.Run();
}
