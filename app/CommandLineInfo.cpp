#include "CommandLineInfo.h"

namespace zr {

CommandLineInfo ParseCommandLine(const QStringList& arguments) {
    CommandLineInfo info;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--simulate"))
            info.simulate = true;
        else if (argument.startsWith(QLatin1Char('-')))
            continue;
        else if (info.fileName.isEmpty())
            info.fileName = argument;
    }
    return info;
}

}  // namespace zr
