// Where the Camera Link serial libraries are on Windows: the folder that the
// Camera Link standard's CLSERIALPATH value names, read in this program's own
// registry view (a 32-bit program sees the 32-bit one), else the standard
// folder below Program Files as this process sees it.
#include <windows.h>

#include <string>

#include "CameraLinkLibraries.h"

namespace zr {

namespace {

std::string RegistryFolder() {
    DWORD size = 0;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\CameraLink", "CLSERIALPATH", RRF_RT_REG_SZ,
                     nullptr, nullptr, &size) != ERROR_SUCCESS ||
        size == 0)
        return {};
    std::string value(size, '\0');
    if (RegGetValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\CameraLink", "CLSERIALPATH", RRF_RT_REG_SZ,
                     nullptr, value.data(), &size) != ERROR_SUCCESS)
        return {};
    value.resize(value.find('\0'));
    return value;
}

std::string ProgramFilesFolder() {
    char path[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA("ProgramFiles", path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return {};
    return std::string(path, n) + "\\CameraLink\\Serial";
}

} // namespace

std::vector<std::string> CameraLinkLibraryFolders() {
    std::string folder = RegistryFolder();
    if (folder.empty())
        folder = ProgramFilesFolder();
    if (folder.empty())
        return {};
    return {folder};
}

// clsersim.dll comes beside the program, in no folder that is listed.
std::string SimulatedCameraLinkLibrary() {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return {};
    std::string dir(path, n);
    dir.erase(dir.find_last_of("\\/") + 1);
    return dir + "clsersim.dll";
}

} // namespace zr
