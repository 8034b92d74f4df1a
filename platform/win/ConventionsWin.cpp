#include "platform/Conventions.h"

#include <algorithm>
#include <cctype>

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

bool SlashQuestionAsksForHelp() {
    return true;
}

bool IsLibraryFileOf(const std::string& name, const std::string& prefix) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.starts_with(prefix) && lower.ends_with(".dll");
}

} // namespace zr::platform
