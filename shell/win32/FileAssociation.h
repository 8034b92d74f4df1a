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
// the program's icon and the open command `"program" "%1"` (so an entry
// left by a program since moved or removed names this one). When the
// machine has it, removes the user's instead, which would stand before the
// machine's and outlive its uninstall: our type's key, and the extension's
// when it names our type. Returns false when a key could not be written or
// removed.
bool RegisterForUser(const FileType& type, const std::wstring& programPath);

} // namespace zr::win32
