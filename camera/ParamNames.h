#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zr {

// The key of a parameter row, as scripts name it: trigger_mode, ...,
// info_00 to info_21, info_enable, reserved.
std::string ParamKey(int index);

// The row of a key; nothing for a text that is no key.
std::optional<int> FindParamKey(std::string_view key);

// What the row is, for people: the string table's name, made distinct where
// two rows share one (the analog and the digital "Gain Level").
std::string ParamDescription(int index);

// The name of a write area, the area code a write command carries: "Common",
// "TG", "CMOS", "INFO"; "-" for any other code.
std::string AreaName(int writeArea);

} // namespace zr
