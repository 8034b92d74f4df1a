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

// True where "/?" asks a program for help (Windows, where no file's name can
// hold a '?').
bool SlashQuestionAsksForHelp();

// True when `name` is the file name of a loadable library whose name starts
// with `prefix`, as this system names them: "PREFIX*.dll" in any letter case
// on Windows, "PREFIX*.so" or "libPREFIX*.so" elsewhere.
bool IsLibraryFileOf(const std::string& name, const std::string& prefix);

} // namespace zr::platform
