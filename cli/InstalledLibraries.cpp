/*
 * Swaps a bare library file name for its path in the installed directory when a regular file lies
 * there; any other name, or a failed check, stays as given.
 */
#include "InstalledLibraries.h"

#include <filesystem>

namespace zrctl {

std::string ResolveLibrary(const std::string& name) {
    namespace fs = std::filesystem;
    if (name.empty() || fs::path(name).has_parent_path())
        return name;
    std::string dir = InstalledLibraryDir();
    if (dir.empty())
        return name;
    std::error_code ec;
    fs::path installed = fs::path(dir) / name;
    return fs::is_regular_file(installed, ec) ? installed.string() : name;
}

} // namespace zrctl
