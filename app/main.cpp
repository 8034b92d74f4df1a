/*
 * Sets up Qt with a font that has a Japanese fallback and with the window icon, then runs the
 * application object.
 */
#include <QApplication>
#include <QIcon>

#include "DialogUnits.h"
#include "ZRQ40App.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setFont(zr::WithJapaneseFallback(QApplication::font()));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/zr-vt300dlc.png")));
    CZRQ40App app(QCoreApplication::arguments());
    return app.Run();
}
