#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <memory>

#include <string>
#include <vector>

#include "CommandLineInfo.h"
#include "DialogUnits.h"
#include "DisplayCheck.h"
#include "ProgramLink.h"
#include "QtFrame.h"
#include "QtProgram.h"
#include "QtShell.h"
#include "RuleWindowParts.h"
#include "WorkingFolders.h"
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
    std::vector<std::string> arguments = zr::qt::ToStdArguments(QCoreApplication::arguments());

    // Programs run side by side, one per camera; a .zr opened from the file
    // manager goes to a running one when there is one to take it.
    zr::qt::ProgramLink programs;
    switch (zr::ArbitrateStart(programs, zr::ParseCommandLine(arguments).fileName)) {
    case zr::StartDecision::HandedOver:
        return 0;
    case zr::StartDecision::NotAnswering:
        shell.ShowMessageBox(
            {zr::NotAnsweringMessage(), "ZR-VT300DLC", zr::MessageIcon::Exclamation});
        return 1;
    case zr::StartDecision::RunHere:
        break;
    }
    // The adjustment-data log goes to the working folder, which must be one
    // the user can write.
    zr::LeaveUnusableWorkingFolder(*zr::SystemFolders(), arguments);
    CZRQ40App app(shell, arguments, zr::RuleWindowParts());
    programs.Listen(app.Presence(), [&shell, &app](const std::string& path, bool ask) {
        if (auto* frame = dynamic_cast<zr::qt::QtFrame*>(shell.MainFrame()))
            frame->BringToFront();
        app.HandOverFile(path, ask);
    });
    return app.Run();
}
