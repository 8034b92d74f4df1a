#include "QtProgram.h"

#include <QMenu>
#include <QPointer>

#include "CommPort.h"
#include "QtShell.h"
#include "SimulatedCameraProcess.h"
#include "StringIds.h"
#include "StringTable.h"

namespace zr::qt {

std::vector<std::string> ToStdArguments(const QStringList& arguments) {
    std::vector<std::string> result;
    for (const QString& argument : arguments)
        result.push_back(argument.toStdString());
    return result;
}

void StartSimulatedCamera(std::unique_ptr<SimulatedCameraProcess>& process, ui::IShell& shell) {
    process = std::make_unique<SimulatedCameraProcess>();
    if (!process->Start()) {
        shell.ShowMessageBox(
            {"The simulated camera could not be started.\n" + process->Error().toStdString(),
             std::string(LoadStringRes(ids::IDS_APP_TITLE)), MessageIcon::Exclamation,
             ui::MessageButtons::Ok});
        process.reset();
        return;
    }
    CCommPort::SetPortDevice(1, process->DevicePath().toStdString());
}

} // namespace zr::qt
