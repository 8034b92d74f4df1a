#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ParamTable.h"

class CCameraParams;

namespace zr {

// A ".zr" settings file: a length-prefixed header text, then the
// ZR_VALUE_COUNT parameter values as little-endian signed 32-bit integers
// (196 bytes).
constexpr std::string_view kZrHeader = "ZR-Q40 Data Version1.00";

// Fixed by the file format, not by the parameter table: files of this header
// hold exactly 43 values, in row order. A table with another number of rows
// needs a new header (file version) and a reader for the files of this one.
constexpr int ZR_VALUE_COUNT = 43;
static_assert(PARAM_COUNT == ZR_VALUE_COUNT,
              "the .zr file holds one value per parameter row: a new row needs a new file version");

constexpr std::size_t kZrFileSize = 1 + kZrHeader.size() + 4 * ZR_VALUE_COUNT;

using ZrValues = std::array<int32_t, ZR_VALUE_COUNT>;

enum class ZrParseStatus {
    Ok,
    Empty,          // 0 bytes: nothing to load, not an error
    HeaderMismatch, // the header text differs from kZrHeader
    Truncated,      // the bytes end before the header or the 43rd value
};

struct ZrParseResult {
    ZrParseStatus status = ZrParseStatus::Truncated;
    ZrValues values{};
};

std::vector<uint8_t> EncodeZr(const ZrValues& values);

// Parses the whole file before anything is applied; a length prefix longer
// than the bytes that follow is refused without being allocated.
ZrParseResult DecodeZr(std::span<const uint8_t> bytes);

// The values as a file holds them (to-camera conversion), and back.
ZrValues CollectZrValues(const CCameraParams& params);
void ApplyZrValues(CCameraParams& params, const ZrValues& values);

// The refusal text (CCameraData::RefusedValueText) for the first value of a
// file that the bulk write could not send unchanged; empty when they all
// travel. Lets a caller refuse a file before its values are applied.
std::string UnsendableZrValueText(const ZrValues& values);

enum class ZrFileError {
    None,
    CannotRead,     // missing, no permission, or a read error
    CannotWrite,    // the folder or the file cannot be written
    NotRegularFile, // a directory, FIFO, device or socket: never read, never replaced
    ReadOnly,       // an existing file that no one may write: never replaced, even by root
};

// The most a ".zr" parse can need: the longest header form (16-bit
// characters announced, a 32-bit length) of the 23-character text, then the
// values. Nothing beyond is ever read.
constexpr std::size_t kZrReadLimit = 1 + 2 + 1 + 2 + 4 + 2 * kZrHeader.size() + 4 * ZR_VALUE_COUNT;

// Reads the start of a regular file, at most `limit` bytes, whatever the
// file's size. The file is opened without blocking, so a FIFO or a device is
// refused (NotRegularFile) at once instead of hanging or reading without
// end. `why` gets an errno-style text.
ZrFileError ReadRegularFileStart(const std::string& path, std::size_t limit,
                                 std::vector<uint8_t>& bytes, std::string& why);
// The start of a .zr file: enough for DecodeZr.
inline ZrFileError ReadZrFileBytes(const std::string& path, std::vector<uint8_t>& bytes,
                                   std::string& why) {
    return ReadRegularFileStart(path, kZrReadLimit, bytes, why);
}
// The older name of ReadZrFileBytes.
inline ZrFileError ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes,
                                 std::string& why) {
    return ReadZrFileBytes(path, bytes, why);
}

// Whether a save to `path` can work, checked before anything else is done
// (before the camera is read): an empty name, a folder that is missing or not
// writable (CannotWrite), or a target that exists but is not a regular file
// (NotRegularFile), or a target that exists and is read-only (ReadOnly: on
// POSIX systems none of its write bits is set, whoever saves, root as well;
// on Windows it has the read-only attribute). A symbolic link is judged by
// the file it points to.
ZrFileError CheckSaveTarget(const std::string& path, std::string& why);

// The one save routine of the program. Writes a temporary file with a unique
// name in the target's folder, flushes it to disk, and renames it over the
// target, so a failed save never damages the old file and leaves no
// temporary file behind. An existing file keeps its permissions (a new one
// gets the usual ones, after the umask); a symbolic link stays a link and
// the file it points to is replaced. A FIFO, device or directory target is
// refused and left as it was, and so is a read-only file.
//
// The temporary is named ".NAME.XXXXXX" beside the target and held
// exclusively while it is written (an flock on POSIX systems; opened without
// delete sharing on Windows). A save killed part-way leaves its temporary
// behind; the next save of the same target removes such leftovers of the
// same owner, but only those no running save holds.
ZrFileError WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                                std::string& why);

} // namespace zr
