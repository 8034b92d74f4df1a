/*
 * Turns the results of the file store and the decoder into the texts the program shows. LoadZrFile
 * reads and decodes a file, and SaveZrFile encodes and saves one. ZrSaveTargetProblem runs the
 * save checks in advance and words a refusal through the same SaveProblemText as a real save.
 */
#include "ZrLoadSave.h"

#include <filesystem>
#include <vector>

#include "StringIds.h"
#include "StringTable.h"

namespace zr {

ZrLoadResult LoadZrFile(const std::string& path) {
    ZrLoadResult result;
    std::vector<uint8_t> bytes;
    std::string why;
    // Every read failure, a missing file or a directory alike, becomes one "cannot read" text with
    // the system's reason.
    if (ReadZrFileBytes(path, bytes, why) != ZrFileError::None) {
        result.error = "cannot read " + path + ": " + why;
        return result;
    }
    ZrParseResult parsed = DecodeZr(bytes);
    switch (parsed.status) {
    case ZrParseStatus::Ok:
        result.ok = true;
        result.values = parsed.values;
        return result;
    case ZrParseStatus::Empty:
        result.error = path + " is empty";
        return result;
    // Only the file name, without its folder, goes into the mismatch message, with the program
    // title as the second field.
    case ZrParseStatus::HeaderMismatch: {
        std::string name = std::filesystem::path(path).filename().string();
        result.error =
            FormatStringRes(ids::IDS_FILE_MISMATCH, {name, LoadStringRes(ids::IDS_APP_TITLE)});
        result.programMessage = true;
        return result;
    }
    // A truncated file, like any status not listed, ends with the generic format message.
    case ZrParseStatus::Truncated:
        break;
    }
    result.error = "Unexpected file format.";
    result.programMessage = true;
    return result;
}

namespace {

std::string SaveProblemText(ZrFileError error, const std::string& path, const std::string& why) {
    switch (error) {
    case ZrFileError::None:
        return {};
    // A read-only target gets its own text, with no system reason appended.
    case ZrFileError::ReadOnly:
        return ReadOnlyFileText(path);
    default:
        return "cannot save " + path + ": " + why;
    }
}

} // namespace

std::string ReadOnlyFileText(const std::string& path) {
    return path + " is read-only";
}

std::string ZrSaveTargetProblem(const std::string& path) {
    std::string why;
    const ZrFileError error = CheckSaveTarget(path, why);
    return SaveProblemText(error, path, why);
}

std::string SaveZrFile(const std::string& path, const ZrValues& values) {
    std::vector<uint8_t> bytes = EncodeZr(values);
    std::string why;
    const ZrFileError error = WriteFileAtomically(path, bytes, why);
    return SaveProblemText(error, path, why);
}

} // namespace zr
