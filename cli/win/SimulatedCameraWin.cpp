// --sim on Windows: no pseudo-terminals here, so the built-in camera is the
// simulated camera's Camera Link library, clsersim.dll, which comes with
// zrctl.exe. Each session starts a fresh camera in it (clSerialInit).
#include "SimulatedCamera.h"

#include <windows.h>

#include <stdexcept>

namespace zrctl {

class SimulatedCamera::Server {};

namespace {

std::string LibraryBesideProgram(const char* name) {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        throw std::runtime_error("simulated camera: cannot tell where zrctl.exe lives");
    std::string dir(path, n);
    dir.erase(dir.find_last_of("\\/") + 1);
    return dir + name;
}

} // namespace

SimulatedCamera::SimulatedCamera() {
    m_libraryPath = LibraryBesideProgram("clsersim.dll");
    if (GetFileAttributesA(m_libraryPath.c_str()) == INVALID_FILE_ATTRIBUTES)
        throw std::runtime_error("simulated camera: " + m_libraryPath +
                                 " is missing; it comes with zrctl.exe");
}

SimulatedCamera::~SimulatedCamera() = default;

} // namespace zrctl
