#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <memory>

#include <string>
#include <vector>

#include "CommandLineInfo.h"
#include "DialogUnits.h"
#include "DisplayCheck.h"
#include "QtFrame.h"
#include "QtProgram.h"
#include "QtShell.h"
#include "RuleWindowParts.h"
#include "SingleInstance.h"
#include "ZRQ40App.h"

int main(int argc, char** argv) {
    // --version and --help work without a display.
    if (const std::string answer = zr::EarlyAnswer(std::vector<std::string>(argv, argv + argc));
        !answer.empty()) {
        std::fputs(answer.c_str(), stdout);
        return 0;
    }
    // Qt aborts without a display; say what to do instead.
    if (const std::string missing = zr::qt::MissingDisplayMessage(
            std::vector<std::string>(argv, argv + argc), zr::qt::ProcessDisplayEnvironment());
        !missing.empty()) {
        std::fputs(missing.c_str(), stderr);
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setFont(zr::WithJapaneseFallback(QApplication::font()));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/zr-vt300dlc.png")));
    zr::qt::QtShell shell(QCoreApplication::arguments());
    const std::vector<std::string> arguments =
        zr::qt::ToStdArguments(QCoreApplication::arguments());

    // A .zr opened while the program runs goes to the running program; a
    // second program would only compete for the camera's port.
    zr::qt::SingleInstance instance;
    if (!instance.BecomeFirst()) {
        if (instance.HandOver(zr::ParseCommandLine(arguments).fileName))
            return 0;
        shell.ShowMessageBox(
            {"ZR-VT300DLC is already running and is not answering yet (it may still be "
             "asking for the communication system). Try again when its window is open.",
             "ZR-VT300DLC", zr::MessageIcon::Exclamation});
        return 1;
    }
    instance.SetReceiver(
        {[&shell] { return dynamic_cast<zr::qt::QtFrame*>(shell.MainFrame()) != nullptr; },
         [&shell](const std::string& path) {
             if (auto* frame = dynamic_cast<zr::qt::QtFrame*>(shell.MainFrame()))
                 frame->OpenHandedOverFile(path);
         }});
    CZRQ40App app(shell, arguments, zr::RuleWindowParts());
    return app.Run();
}
