/*
 * Finds the folder the running program lives in and the user's documents folder, and tests whether
 * a folder takes new files. DocumentsFolder asks XdgDocuments for the user-dirs entry and falls
 * back to HOME when that entry names no existing folder. CanWriteIn proves a folder writable by
 * creating and removing a file of a unique name in it.
 */
#include "platform/UserFolders.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace zr::platform {

namespace {

bool IsFolder(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" in the user's user-dirs.dirs, with
// $HOME put in; "" when the file does not name one.
std::string XdgDocuments(const std::string& home) {
    // An unset or empty XDG_CONFIG_HOME means HOME/.config is used.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string folder = config && *config ? config : home + "/.config";
    std::ifstream in(folder + "/user-dirs.dirs");
    const std::string key = "XDG_DOCUMENTS_DIR=\"";
    for (std::string line; std::getline(in, line);) {
        // Only lines of the form XDG_DOCUMENTS_DIR="..." count, and the first such line decides. A
        // value that is not absolute after $HOME is put in gives "".
        if (line.rfind(key, 0) != 0 || line.back() != '"')
            continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        return value.front() == '/' ? value : std::string();
    }
    return {};
}

} // namespace

std::string ProgramFolder() {
    std::error_code error;
    // /proc/self/exe links to the running executable. A failed read gives "" instead of a folder.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string();
}

std::string DocumentsFolder() {
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return {};
    const std::string documents = XdgDocuments(home);
    return IsFolder(documents) ? documents : std::string(home);
}

bool CanWriteIn(const std::string& folder) {
    if (!IsFolder(folder))
        return false;
    std::string name = folder + "/.zr-write-test-XXXXXX";
    // mkstemp replaces the XXXXXX in place and creates the file exclusively, so no two callers
    // share a name. The file is closed and deleted at once.
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return false;
    close(fd);
    unlink(name.c_str());
    return true;
}

} // namespace zr::platform
