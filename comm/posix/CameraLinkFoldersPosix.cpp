// Where the Camera Link serial libraries are on Linux. There is no common
// place for them here, so this is the program's own convention: the folders
// in $CLSERIALPATH (colon-separated), then the programs' own folder for them.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "CameraLinkLibraries.h"

namespace zr {

std::vector<std::string> CameraLinkLibraryFolders() {
    std::vector<std::string> folders;
    if (const char* path = std::getenv("CLSERIALPATH")) {
        std::string list = path;
        std::size_t start = 0;
        while (start <= list.size()) {
            std::size_t end = list.find(':', start);
            if (end == std::string::npos)
                end = list.size();
            if (end > start)
                folders.push_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    folders.push_back(ZR_CAMERA_LINK_DIR);
    return folders;
}

// Installed beside the programs' other files: found from the program's own
// place first, so that an installation under another prefix finds its own,
// then where the package puts it.
std::string SimulatedCameraLinkLibrary() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path file =
            (program.parent_path() / ZR_SIM_LIBRARY_DIR_FROM_PROGRAM / "libclsersim.so")
                .lexically_normal();
        if (fs::is_regular_file(file, ec))
            return file.string();
    }
    const fs::path installed = fs::path(ZR_SIM_LIBRARY_DIR) / "libclsersim.so";
    return fs::is_regular_file(installed, ec) ? installed.string() : std::string();
}

} // namespace zr
