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

// A ".zr" settings file: a length-prefixed header text, then the 43
// parameter values as little-endian signed 32-bit integers (196 bytes).
constexpr std::string_view kZrHeader = "ZR-Q40 Data Version1.00";
constexpr std::size_t kZrFileSize = 1 + kZrHeader.size() + 4 * PARAM_COUNT;

using ZrValues = std::array<int32_t, PARAM_COUNT>;

enum class ZrParseStatus {
    Ok,
    Empty,           // 0 bytes: nothing to load, not an error
    HeaderMismatch,  // the header text differs from kZrHeader
    Truncated,       // the bytes end before the header or the 43rd value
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

enum class ZrFileError { None, CannotRead, CannotWrite };

// Reads a whole file. On failure returns CannotRead with errno-style text.
ZrFileError ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& why);
// Writes through a temporary file and a rename, so a failed save never
// destroys the old file.
ZrFileError WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string& why);

}  // namespace zr
