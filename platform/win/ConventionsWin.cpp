#include "platform/Conventions.h"

namespace zr::platform {

bool IsWindows() {
    return true;
}

std::string NativePath(std::string path) {
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

LibraryFileTypes LibraryFiles() {
    return {"dll file (*.dll)", "*.dll", "dll", "all file (*.*)", "*.*"};
}

} // namespace zr::platform
