/*
 * Builds the register editor's command texts by concatenation: the mode prefix, the area's write
 * or read code, the address, then the data padded to six characters, or six zeros for a read.
 * Every area property comes from one table indexed by the enum's value.
 */
#include "RegisterCommand.h"

#include <algorithm>
#include <array>

namespace zr::tools {
namespace {

// The rows must follow the RegisterArea order Common, TG, Cmos, Info, since AreaInfo indexes the
// table by the enum's value.
constexpr std::array<RegisterAreaInfo, 4> kAreas{{
    {"01", "81", 4, "00", 0x7E, "0000"}, // Common: 0x7F is not pre-filled
    {"03", "83", 2, "0000", 0xFF, "00"}, // TG: 8-bit registers
    {"04", "84", 4, "00", 0xFF, "0000"}, // CMOS
    {"10", "90", 4, "00", 0x7F, "0000"}, // INFO
}};

bool IsHexDigits(std::string_view text, std::size_t count) {
    auto hex = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    };
    return text.size() == count && std::ranges::all_of(text, hex);
}

} // namespace

const RegisterAreaInfo& AreaInfo(RegisterArea area) {
    return kAreas[static_cast<std::size_t>(area)];
}

const char* ModePrefix(RegisterMode mode) {
    return mode == RegisterMode::Fpga ? "00FF" : "01FF";
}

bool IsValidAddressText(std::string_view text) {
    return IsHexDigits(text, 2);
}

bool IsValidDataText(RegisterArea area, std::string_view text) {
    return IsHexDigits(text, static_cast<std::size_t>(AreaInfo(area).dataDigits));
}

std::string BuildWriteText(RegisterMode mode, RegisterArea area, std::string_view address,
                           std::string_view data) {
    // Example: FPGA, TG, address "1A", data "5C" gives "00FF" + "03" + "1A" + "5C" + "00" =
    // "00FF031A5C0000", 14 characters.
    std::string text = ModePrefix(mode);
    text += AreaInfo(area).writeCode;
    text += address;
    text += data;
    text += AreaInfo(area).writePad;
    return text;
}

std::string BuildReadText(RegisterMode mode, RegisterArea area, std::string_view address) {
    std::string text = ModePrefix(mode);
    text += AreaInfo(area).readCode;
    text += address;
    text += "000000";
    return text;
}

} // namespace zr::tools
