#pragma once

#include <QString>

namespace zr {

// The developer mode belongs to a program started under the name
// "ZRQ40 service access" (any letter case, any directory, any extension).
bool IsDeveloperProgramName(const QString& argv0);

}  // namespace zr
