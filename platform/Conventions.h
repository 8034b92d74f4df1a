#pragma once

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

} // namespace zr::platform
