#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "ParamTable.h"

// What each row of the parameter table means to people and to scripts: the
// key zrctl, the Python module and zrsim name it by, the name a person reads,
// how its values are shown, and the captions of the control panel's buttons
// that write it. Each descriptor names its row of g_ParamDefs, and the build
// fails unless every row has exactly one; the register facts stay in
// g_ParamDefs.
namespace zr {

// How a value of a row is shown.
enum class ValueFormat : uint8_t {
    Number,      // the value itself
    GainFactor,  // "x%.6f" of 2^(v div 64) * (1 + (v mod 64) / 64); unit "x"
    BlackOffset, // "%d/1023" of v - 128; unit "1/1023"
    ShutterTime, // "%d us" of 8 v + 10; unit "us"
};

// A value with a caption of its own: the text of the panel's radio button
// that writes it (trigger_mode 1 "FIXED").
struct ValueLabel {
    int32_t value;
    std::string_view label;
};

struct ParamDescriptor {
    std::string_view key;  // "trigger_mode", ..., "info_00" to "info_21", "info_enable"
    std::string_view name; // for people: "Trigger mode", "Analog gain", "Vendor name"
    ValueFormat format;
    std::span<const ValueLabel> labels; // in the order the panel lists its buttons

    // The unit of a formatted value ("x", "1/1023", "us"); empty for a Number.
    std::string_view Unit() const;
};

// The descriptor of a row, 0 <= index < PARAM_COUNT.
const ParamDescriptor& DescriptorOf(int index);

// The row's key as a string, for messages.
inline std::string ParamKey(int index) {
    return std::string(DescriptorOf(index).key);
}

// The row of a key (exact, letter case counts); nothing for a text that is no key.
std::optional<int> FindParamKey(std::string_view key);

// What a value means: its button's caption, or for a formatted row the value
// as the panel shows it ("0/1023"); nothing for a plain number or a value
// that no button writes.
std::optional<std::string> LabelOf(int index, int value);

// A value named by its button's caption, ignoring letter case and spaces
// ("fixed", "x1.5"); nothing when no button of the row has that caption.
std::optional<int> ValueOfLabel(int index, std::string_view label);

// What a caption that names no value of the row is told: `flip: no value is
// called "DIAG"; one of OFF, H, V, HV`, or for a row without captions that it
// takes numbers.
std::string UnknownLabelText(int index, std::string_view label);

// One fact of a parameter row as scripts see it.
using ParamField = std::variant<std::monostate, int, bool, std::string, std::vector<ValueLabel>>;

// A row as zrctl's --json params and zrcam.params() give it: index, key,
// name (the camera's), description (for people), area, read_area,
// write_area, address, default, min, max, readable, write_all, labels
// ([{value, label}]), unit (null for a plain number), in this order.
std::vector<std::pair<std::string, ParamField>> ParamRowFields(int index);

// The control panel's value text beside a scroll bar: the formatted value,
// or for a Number the to-camera value between two blanks (" 1280 ").
std::string PanelValueText(int index, int value);

// The name of a write area, the area code a write command carries: "Common",
// "TG", "CMOS", "INFO"; "-" for any other code.
std::string AreaName(int writeArea);

} // namespace zr
