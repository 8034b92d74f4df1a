#pragma once

#include <string>

// The ".zr" document type, registered for the user under
// HKCU\Software\Classes unless an installer registered it for the machine.
namespace zr::win32 {

struct FileType {
    std::string extension;   // ".zr"
    std::string progId;      // "ZR-VT300DLC.Document"
    std::string description; // "ZR-VT300DLC Document"
};

// True when HKLM\Software\Classes gives the extension our type (the
// installer's registration); another program's claim on it does not count.
bool IsRegisteredForMachine(const FileType& type);

// Writes the user's registration: the extension's type, its description,
// the program's icon and the open command `"program" "%1"`. Does nothing
// when the machine has it. Returns false when a key could not be written.
bool RegisterForUser(const FileType& type, const std::wstring& programPath);

} // namespace zr::win32
