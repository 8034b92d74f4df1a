/*
 * Finds the installed library folder from the program's own path, read through /proc/self/exe;
 * empty when that link cannot be read or the folder is absent.
 */
#include <filesystem>

#include "InstalledLibraries.h"

namespace zrctl {

std::string InstalledLibraryDir() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    fs::path dir = (program.parent_path() / ZRCTL_LIBRARY_DIR_FROM_PROGRAM).lexically_normal();
    return fs::is_directory(dir, ec) ? dir.string() : std::string();
}

} // namespace zrctl
