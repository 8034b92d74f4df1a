#pragma once

#include <string>
#include <vector>

namespace zr {

// The Camera Link serial libraries installed on this PC and the serial ports
// of their boards, found without opening any port.
//
// Where they are looked for:
// - Windows: the folder in the CLSERIALPATH value (REG_SZ) under
//   HKEY_LOCAL_MACHINE\SOFTWARE\CameraLink, in this program's own registry
//   view; without it, %ProgramFiles%\CameraLink\Serial as this process sees
//   it. Files clser*.dll.
// - Elsewhere (this program's own convention): the folders in $CLSERIALPATH,
//   separated by colons, then /usr/lib/zr-vt300dlc/camera-link. Files
//   clser*.so and libclser*.so.
// The simulated camera's library is never in these folders: it is listed
// only when asked for.

// The width of a library's machine code, 32 or 64, read from its ELF or PE
// header; 0 when the file is neither (or cannot be read).
int LibraryFileWidth(const std::string& path);

// The width of this program, the only one it can load.
constexpr int kOwnLibraryWidth = static_cast<int>(sizeof(void*) * 8);

// One serial port of a board, or a library of the other width (port -1).
struct CameraLinkPort {
    std::string library; // the library's full path
    int width = 0;       // 32 or 64
    int port = -1;       // the serial index handed to clSerialInit
    std::string maker;   // empty when the library does not tell
    std::string portName;

    bool OtherWidth() const { return width != kOwnLibraryWidth; }
};

// The folders searched, in order (the platform's part).
std::vector<std::string> CameraLinkLibraryFolders();

// The simulated camera's Camera Link library as installed with the programs:
// on Windows where it comes beside the program, elsewhere the file found
// (empty when there is none).
std::string SimulatedCameraLinkLibrary();

// True when the environment asks for the simulated camera's library to be
// listed too (ZRSIM_CL=1).
bool SimulatedCameraLinkRequested();

// The library files in `folders`: the platform's file names, in folder order
// and by name within a folder, each file once.
std::vector<std::string> CameraLinkLibraryFiles(const std::vector<std::string>& folders);

// The ports of one library. It is loaded (never unloaded), but no port is
// opened. A library that counts its serial ports (clGetNumSerialPorts) gives
// them all, named by clGetSerialPortIdentifier and with the maker of
// clGetManufacturerInfo where it has them; an enumerating library
// (clGetNumPorts, clGetPortInfo) gives its ports with their makers and
// names; any other gives port 0. A library of the other width is not loaded
// and gives one entry, port -1. Nothing when the file is no library this
// program can use.
std::vector<CameraLinkPort> ListLibraryPorts(const std::string& path);

// The ports of every library in the folders, then of the simulated camera's
// library when `simulated` is true.
std::vector<CameraLinkPort> ListCameraLinkPorts(bool simulated);
// The same over the given folders and simulated library (empty: none).
std::vector<CameraLinkPort> ListCameraLinkPorts(const std::vector<std::string>& folders,
                                                const std::string& simulatedLibrary);

// A library named by its bare file name is looked for in the folders, then
// as the simulated camera's library; found, its full path is returned. Any
// other name, and a name not found, is returned as given for the loader's
// own search.
std::string FindCameraLinkLibrary(const std::string& name);

} // namespace zr
