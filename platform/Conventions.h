#pragma once

#include <optional>
#include <string>

// What the window rules ask of the system they run on, in place of building
// differently for each: the answers come from posix/ or win/.
namespace zr::platform {

// True on Windows, the system the program's own texts were first written
// for (the About box names its versions).
bool IsWindows();

// The path as the user knows it on this system: Windows separates folders
// with '\'.
std::string NativePath(std::string path);

// How an open prompt offers the loadable libraries (a Camera Link serial
// library), and every file beside them.
struct LibraryFileTypes {
    std::string libraryName;    // "dll file (*.dll)"
    std::string libraryPattern; // "*.dll"
    std::string extension;      // "dll"
    std::string allName;        // "all file (*.*)"
    std::string allPattern;     // "*.*"
};
LibraryFileTypes LibraryFiles();

// Whether a path names its file from the root: /x here; C:\x, C:/x and \\server\x
// on Windows.
bool IsAbsolutePath(const std::string& path);

// The characters that separate folders in a path: "/", or "\\/" on Windows.
const char* FolderSeparators();

// A serial port that has no file, as the system tells one from another (on
// Windows a COM port, whose name is compared in upper case); empty where
// every port is a file.
std::string FilelessPortName(const std::string& port);

// This process's id, as the system's tools show it.
long ProcessId();

// A character device's number (major, minor), which names the device
// whatever node or link reaches it.
struct DeviceNumber {
    unsigned major = 0;
    unsigned minor = 0;

    bool operator==(const DeviceNumber&) const = default;
};

// The number of the character device `path` leads to, links followed; none
// when it is no character device, or the system has no device files.
std::optional<DeviceNumber> CharacterDeviceNumber(const std::string& path);

// Whether `path` leads to a terminal device (a serial line, a
// pseudo-terminal), by its number; false for another device (/dev/null), a
// file, or where there are no device files.
bool IsTerminalDevice(const std::string& path);

// True where "/?" asks a program for help (Windows, where no file's name can
// hold a '?').
bool SlashQuestionAsksForHelp();

// True when `name` is the file name of a loadable library whose name starts
// with `prefix`, as this system names them: "PREFIX*.dll" in any letter case
// on Windows, "PREFIX*.so" or "libPREFIX*.so" elsewhere.
bool IsLibraryFileOf(const std::string& name, const std::string& prefix);

} // namespace zr::platform
