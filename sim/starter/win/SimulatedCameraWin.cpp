// The simulated camera on Windows: no pseudo-terminals here, so it is its
// Camera Link serial library, clsersim.dll, which comes beside the program.
// Each open of the library starts a fresh camera in it (clSerialInit).
#include "SimulatedCamera.h"

#include "CameraLinkLibraries.h"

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

} // namespace

std::unique_ptr<SimulatedCamera> StartSimulatedCamera() {
    const std::string library = SimulatedCameraLinkLibrary();
    if (library.empty())
        throw SimulatedCameraError("the program's folder cannot be told");
    if (GetFileAttributesA(library.c_str()) == INVALID_FILE_ATTRIBUTES)
        throw SimulatedCameraError(library + " is missing; it comes with the program");
    return std::make_unique<LibrarySimulatedCamera>(library);
}

} // namespace zr
