#include <QApplication>
#include <QIcon>

#include "ZRQ40App.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/zr-vt300dlc.png")));
    CZRQ40App app(QCoreApplication::arguments());
    return app.Run();
}
