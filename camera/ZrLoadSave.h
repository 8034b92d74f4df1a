#pragma once

#include <string>

#include "ZrFile.h"

namespace zr {

// A .zr file read whole and checked before any of it is used.
struct ZrLoadResult {
    bool ok = false;
    ZrValues values{};
    // What is wrong with the file, ready to show: "cannot read PATH: why",
    // "PATH is empty", or one of the program's own messages (the header
    // mismatch of string 62100, "Unexpected file format.").
    std::string error;
    bool programMessage = false; // error is one of the program's own messages
};

ZrLoadResult LoadZrFile(const std::string& path);

// Why a save to the path cannot work ("cannot save PATH: why", or
// ReadOnlyFileText), checked before any work is done for it; empty when it
// can.
std::string ZrSaveTargetProblem(const std::string& path);

// What a save says of a file without write bits: "PATH is read-only".
std::string ReadOnlyFileText(const std::string& path);

// Saves the 43 values atomically (the old file stays when saving fails); what
// went wrong, or empty.
std::string SaveZrFile(const std::string& path, const ZrValues& values);

} // namespace zr
