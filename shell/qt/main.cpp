#include <QApplication>
#include <QIcon>
#include <memory>

#include "DialogUnits.h"
#include "QtProgram.h"
#include "QtShell.h"
#include "SimulatedCameraProcess.h"
#include "ZRQ40App.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setFont(zr::WithJapaneseFallback(QApplication::font()));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/zr-vt300dlc.png")));
    zr::qt::QtShell shell(QCoreApplication::arguments());
    std::unique_ptr<zr::SimulatedCameraProcess> simulatedCamera;
    CZRQ40App app(shell, zr::qt::ToStdArguments(QCoreApplication::arguments()), zr::qt::QtWindowParts(shell));
    app.SetSimulatedCameraStarter([&] { zr::qt::StartSimulatedCamera(simulatedCamera, shell); });
    return app.Run();
}
