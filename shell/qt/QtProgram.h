/*
 * Declares the conversion of a QStringList of arguments to UTF-8 std::strings.
 */
#pragma once

#include <QStringList>
#include <string>
#include <vector>

namespace zr::qt {

std::vector<std::string> ToStdArguments(const QStringList& arguments);

} // namespace zr::qt
