#include "DeveloperGate.h"

#include <algorithm>
#include <cctype>

namespace zr {

bool IsDeveloperProgramName(std::string_view argv0) {
    // Base name without directory (either separator) and without the last extension.
    std::string_view name = argv0.substr(argv0.find_last_of("/\\") + 1);
    if (const auto dot = name.rfind('.'); dot != std::string_view::npos && dot != 0)
        name = name.substr(0, dot);
    constexpr std::string_view kPhrase = "ZRQ40 service access";
    return std::ranges::equal(name, kPhrase, [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
    });
}

} // namespace zr
