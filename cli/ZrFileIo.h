#pragma once

#include <string>

#include "ZrFile.h"

namespace zrctl {

// Reads a .zr file whole and checks it before anything is used. Throws a
// file error: unreadable, empty, header mismatch (the text of string 62100),
// or ending early ("Unexpected file format.").
zr::ZrValues LoadZrFile(const std::string& path);

// Throws a file error when a save to the path cannot work (folder missing or
// not writable, target not a regular file), before any work is done for it.
void CheckZrSaveTarget(const std::string& path);

// Saves the 43 values atomically; the old file stays when saving fails.
// Throws a file error.
void SaveZrFile(const std::string& path, const zr::ZrValues& values);

} // namespace zrctl
