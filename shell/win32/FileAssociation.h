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

// What Windows runs once for each user at their next logon after an install
// (the installer's Active Setup entry): the user's entries that an earlier
// copy of the program left, which would stand before the machine's, go. The
// extension's key only when it names our type; our type's key only when its
// open command names a file that is missing or another copy of this program
// (a file of the same name elsewhere); the rest is the user's own choice.
// Returns false when a key that should go could not be removed.
bool ForgetUserRegistration(const FileType& type, const std::wstring& programPath);

} // namespace zr::win32
