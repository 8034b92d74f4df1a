#pragma once

#include <string>

// The folders the system keeps for the running program and its user. Paths
// are UTF-8; "" when the system gives none.
namespace zr::platform {

// The folder holding the running program's file.
std::string ProgramFolder();

// The user's documents folder: the Documents known folder on Windows; the
// XDG documents folder (user-dirs.dirs) elsewhere, else the home folder.
std::string DocumentsFolder();

// True when a new file can be made in the folder: one is made there and
// removed at once.
bool CanWriteIn(const std::string& folder);

} // namespace zr::platform
