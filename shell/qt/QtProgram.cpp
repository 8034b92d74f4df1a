/*
 * Converts Qt's argument list to std::strings in the same order, each encoded by toStdString as
 * UTF-8.
 */
#include "QtProgram.h"

namespace zr::qt {

std::vector<std::string> ToStdArguments(const QStringList& arguments) {
    std::vector<std::string> result;
    for (const QString& argument : arguments)
        result.push_back(argument.toStdString());
    return result;
}

} // namespace zr::qt
