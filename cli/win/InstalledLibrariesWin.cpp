#include "InstalledLibraries.h"

namespace zrctl {

// The loader looks next to zrctl.exe first, where its DLLs are installed.
std::string InstalledLibraryDir() {
    return {};
}

} // namespace zrctl
