#include "ZrFileIo.h"

#include <filesystem>
#include <vector>

#include "CliError.h"
#include "StringIds.h"
#include "StringTable.h"

namespace zrctl {

zr::ZrValues LoadZrFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (zr::ReadZrFileBytes(path, bytes, why) != zr::ZrFileError::None)
        throw FileError("cannot read " + path + ": " + why);
    zr::ZrParseResult parsed = zr::DecodeZr(bytes);
    switch (parsed.status) {
    case zr::ZrParseStatus::Ok:
        return parsed.values;
    case zr::ZrParseStatus::Empty:
        throw FileError(path + " is empty");
    case zr::ZrParseStatus::HeaderMismatch: {
        std::string name = std::filesystem::path(path).filename().string();
        throw CliError(ExitCode::FileError,
                       zr::FormatStringRes(zr::ids::IDS_FILE_MISMATCH,
                                           {name, zr::LoadStringRes(zr::ids::IDS_APP_TITLE)}));
    }
    case zr::ZrParseStatus::Truncated:
        break;
    }
    throw CliError(ExitCode::FileError, "Unexpected file format.");
}

void CheckZrSaveTarget(const std::string& path) {
    std::string why;
    if (zr::CheckSaveTarget(path, why) != zr::ZrFileError::None)
        throw FileError("cannot save " + path + ": " + why);
}

void SaveZrFile(const std::string& path, const zr::ZrValues& values) {
    std::vector<uint8_t> bytes = zr::EncodeZr(values);
    std::string why;
    if (zr::WriteFileAtomically(path, bytes, why) != zr::ZrFileError::None)
        throw FileError("cannot save " + path + ": " + why);
}

}  // namespace zrctl
