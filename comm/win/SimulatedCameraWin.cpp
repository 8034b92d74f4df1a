// The simulated camera on Windows: no pseudo-terminals here, so it is its
// Camera Link serial library, clsersim.dll, which comes beside the program.
// Each open of the library starts a fresh camera in it (clSerialInit).
#include "SimulatedCamera.h"

#include <windows.h>

#include <string>

namespace zr {
namespace {

class LibrarySimulatedCamera : public SimulatedCamera {
public:
    explicit LibrarySimulatedCamera(std::string library) : m_library(std::move(library)) {}
    Channel Reach(int) const override { return Channel::CameraLink(m_library); }

private:
    std::string m_library;
};

std::string LibraryBesideProgram(const char* name) {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        throw SimulatedCameraError("the program's folder cannot be told");
    std::string dir(path, n);
    dir.erase(dir.find_last_of("\\/") + 1);
    return dir + name;
}

} // namespace

std::unique_ptr<SimulatedCamera> StartSimulatedCamera() {
    const std::string library = LibraryBesideProgram("clsersim.dll");
    if (GetFileAttributesA(library.c_str()) == INVALID_FILE_ATTRIBUTES)
        throw SimulatedCameraError(library + " is missing; it comes with the program");
    return std::make_unique<LibrarySimulatedCamera>(library);
}

} // namespace zr
