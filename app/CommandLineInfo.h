#pragma once

#include <QString>
#include <QStringList>

namespace zr {

// The program's command line: the first plain argument names a document to
// open; "--simulate" runs against the simulated camera. Other arguments that
// begin with "-" are options this program does not act on.
struct CommandLineInfo {
    QString fileName;
    bool simulate = false;
};

// `arguments` includes the program name first, as QCoreApplication gives them.
CommandLineInfo ParseCommandLine(const QStringList& arguments);

}  // namespace zr
