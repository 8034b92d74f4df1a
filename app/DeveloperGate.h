#pragma once

#include <string_view>

namespace zr {

// The developer mode belongs to a program started under the name
// "ZRQ40 service access" (any letter case, any directory, any extension).
bool IsDeveloperProgramName(std::string_view argv0);

} // namespace zr
