#pragma once

#include <string>
#include <string_view>

namespace zr::tools {

// The register editor's choices and the command texts built from them. A
// command text is 14 characters: mode prefix (4), area code (2), address (2),
// data (6). The editor carries the digits as typed and never reorders bytes.
enum class RegisterMode { Fpga, Eeprom };
enum class RegisterArea { Common, TG, Cmos, Info };

struct RegisterAreaInfo {
    const char* writeCode;
    const char* readCode;
    int dataDigits;          // 4 for the 16-bit areas, 2 for TG
    const char* writePad;    // completes the data to 6 characters
    int lastPrefilled;       // highest address RefreshRows fills in
    const char* defaultData; // data text of a freshly filled row
};

const RegisterAreaInfo& AreaInfo(RegisterArea area);
const char* ModePrefix(RegisterMode mode);

// Exactly two hexadecimal digits.
bool IsValidAddressText(std::string_view text);
// Exactly the area's number of hexadecimal digits.
bool IsValidDataText(RegisterArea area, std::string_view text);

// The texts as typed; validate first, since non-hex input is carried unchanged.
std::string BuildWriteText(RegisterMode mode, RegisterArea area, std::string_view address,
                           std::string_view data);
std::string BuildReadText(RegisterMode mode, RegisterArea area, std::string_view address);

} // namespace zr::tools
