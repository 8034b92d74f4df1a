/*
 * Pairs each row of g_ParamDefs with a descriptor (script key, human name, display format, button
 * captions) and answers lookups by row, key, value or caption. kRows is joined into a row-indexed
 * array at compile time. A static_assert holds every row 0 to PARAM_COUNT - 1 to exactly one
 * entry, so DescriptorOf can dereference without a null check. LabelOf, ValueOfLabel,
 * UnknownLabelText, ParamRowFields and PanelValueText all go through DescriptorOf. FormattedValue
 * turns the values of formatted rows into text, and Unit() gives the same units for scripts.
 */
#include "ParamDescriptor.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "CameraParams.h"

namespace zr {
namespace {

// The captions of the control panel's radio buttons, by the value each writes.
constexpr ValueLabel kTriggerMode[] = {{0, "OFF"}, {1, "FIXED"}};
// 255 sits apart from the run of codes 0 to 8, so a caption is found by searching the list, never
// by indexing it with the value.
constexpr ValueLabel kShutterSpeed[] = {
    {0, "OFF"},    {1, "1/60"},   {2, "1/100"},   {3, "1/250"},   {4, "1/1000"},
    {5, "1/2000"}, {6, "1/4000"}, {7, "1/10000"}, {8, "1/50000"}, {255, "VARIABLE"},
};
// The code is the button's position, not the factor: code 5 is shown as "x 6.0".
constexpr ValueLabel kAnalogGain[] = {
    {0, "x 1.0"}, {1, "x 1.5"}, {2, "x 2.0"}, {3, "x 3.0"},
    {4, "x 4.0"}, {5, "x 6.0"}, {6, "x 8.0"},
};
constexpr ValueLabel kPolarity[] = {{0, "POSI"}, {1, "NEGA"}};
constexpr ValueLabel kOffOn[] = {{0, "OFF"}, {1, "ON"}};
constexpr ValueLabel kDataBit[] = {{0, "8bit"}, {1, "10bit"}};
constexpr ValueLabel kScanArea[] = {{0, "OFF(SXGA)"}, {1, "ON"}, {2, "XGA"}, {3, "VGA"}};
// Shared by test_pattern and flip, so both rows offer the same four captions.
constexpr ValueLabel kDirections[] = {{0, "OFF"}, {1, "H"}, {2, "V"}, {3, "HV"}};

// A row shown as its bare number with no captions; ValueOfLabel finds nothing for it and
// UnknownLabelText says it takes a number.
constexpr ParamDescriptor Plain(std::string_view key, std::string_view name) {
    return {key, name, ValueFormat::Number, {}};
}

// Number rows whose values can also be named by caption; the span points into one of the static
// arrays above, so it stays valid for the program's life.
constexpr ParamDescriptor Buttons(std::string_view key, std::string_view name,
                                  std::span<const ValueLabel> labels) {
    return {key, name, ValueFormat::Number, labels};
}

// Formatted rows carry no captions, so LabelOf answers them through FormattedValue instead.
constexpr ParamDescriptor Shown(std::string_view key, std::string_view name, ValueFormat format) {
    return {key, name, format, {}};
}

// Each descriptor names the row of g_ParamDefs it describes.
struct RowDescriptor {
    int row;
    ParamDescriptor descriptor;
};

// Entry order here does not matter: JoinRows places each entry by its row field, and the build
// fails on a missing, duplicated or out-of-range row.
constexpr RowDescriptor kRows[] = {
    {PI_TRIGGER_MODE, Buttons("trigger_mode", "Trigger mode", kTriggerMode)},
    {PI_SHUTTER_SPEED, Buttons("shutter_speed", "Shutter speed", kShutterSpeed)},
    {PI_ANALOG_GAIN, Buttons("analog_gain", "Analog gain", kAnalogGain)},
    {PI_DIGITAL_GAIN, Shown("digital_gain", "Digital gain", ValueFormat::GainFactor)},
    {PI_TRIGGER_POLARITY, Buttons("trigger_polarity", "Trigger polarity", kPolarity)},
    {PI_VARIABLE_SHUTTER, Shown("variable_shutter", "Variable shutter", ValueFormat::ShutterTime)},
    {PI_BINNING, Buttons("binning", "Binning", kOffOn)},
    {PI_DATA_BIT, Buttons("data_bit", "Data bit", kDataBit)},
    {PI_BLACK_LEVEL, Shown("black_level", "Black level", ValueFormat::BlackOffset)},
    {PI_ADJUST_GAIN, Plain("adjust_gain", "Adjust gain")},
    {PI_SCAN_AREA, Buttons("scan_area", "Scan area", kScanArea)},
    {PI_V_START, Plain("v_start", "Vertical start")},
    {PI_V_WIDTH, Plain("v_width", "Vertical width")},
    {PI_H_START, Plain("h_start", "Horizontal start")},
    {PI_H_WIDTH, Plain("h_width", "Horizontal width")},
    {PI_FACTORY_SET, Plain("factory_set", "Factory set")},
    {PI_DEFECT_CORRECTION, Buttons("defect_correction", "Defect correction", kOffOn)},
    {PI_TEST_PATTERN, Buttons("test_pattern", "Test pattern", kDirections)},
    {PI_FLIP, Buttons("flip", "Flip", kDirections)},
    // Two characters of an identification text a row.
    {PI_INFO_FIRST + 0, Plain("info_00", "Vendor name")},
    {PI_INFO_FIRST + 1, Plain("info_01", "Vendor name")},
    {PI_INFO_FIRST + 2, Plain("info_02", "Vendor name")},
    {PI_INFO_FIRST + 3, Plain("info_03", "Vendor name")},
    {PI_INFO_FIRST + 4, Plain("info_04", "Vendor name")},
    {PI_INFO_FIRST + 5, Plain("info_05", "Vendor name")},
    {PI_INFO_FIRST + 6, Plain("info_06", "Vendor name")},
    {PI_INFO_FIRST + 7, Plain("info_07", "Vendor name")},
    {PI_INFO_FIRST + 8, Plain("info_08", "Model name")},
    {PI_INFO_FIRST + 9, Plain("info_09", "Model name")},
    {PI_INFO_FIRST + 10, Plain("info_10", "Model name")},
    {PI_INFO_FIRST + 11, Plain("info_11", "Model name")},
    {PI_INFO_FIRST + 12, Plain("info_12", "Model name")},
    {PI_INFO_FIRST + 13, Plain("info_13", "Model name")},
    {PI_INFO_FIRST + 14, Plain("info_14", "Model name")},
    {PI_INFO_FIRST + 15, Plain("info_15", "Model name")},
    {PI_INFO_FIRST + 16, Plain("info_16", "Serial number")},
    {PI_INFO_FIRST + 17, Plain("info_17", "Serial number")},
    {PI_INFO_FIRST + 18, Plain("info_18", "Serial number")},
    {PI_INFO_FIRST + 19, Plain("info_19", "Serial number")},
    {PI_INFO_FIRST + 20, Plain("info_20", "Version")},
    {PI_INFO_FIRST + 21, Plain("info_21", "Version")},
    {PI_INFO_ENABLE, Plain("info_enable", "Information write enable")},
    {PI_RESERVED, Plain("reserved", "Reserved")},
};

// The descriptors by row, and whether every row of the table has exactly one.
struct DescriptorsByRow {
    // Indexed by row; a null entry means no descriptor was placed for that row.
    std::array<const ParamDescriptor*, PARAM_COUNT> of{};
    bool complete = false;
};

// Stops at the first row that is out of range or already filled, leaving complete false. Past the
// loop every entry has filled a distinct slot, so kRows having exactly PARAM_COUNT entries means
// every slot is filled: 43 distinct rows in 43 slots.
constexpr DescriptorsByRow JoinRows() {
    DescriptorsByRow joined;
    for (const RowDescriptor& r : kRows) {
        if (r.row < 0 || r.row >= PARAM_COUNT || joined.of[static_cast<std::size_t>(r.row)])
            return joined;
        joined.of[static_cast<std::size_t>(r.row)] = &r.descriptor;
    }
    joined.complete = std::size(kRows) == static_cast<std::size_t>(PARAM_COUNT);
    return joined;
}

constexpr DescriptorsByRow kByRow = JoinRows();
static_assert(kByRow.complete, "every row of g_ParamDefs has exactly one descriptor");

// Drops every whitespace character and upper-cases the rest, so " fixed " and "x1.5" fold to
// "FIXED" and "X1.5", matching the captions "FIXED" and "x 1.5".
std::string Folded(std::string_view text) {
    std::string folded;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            folded += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return folded;
}

// Sized to the text: the digital gain of a value from a file may print
// hundreds of digits.
template <typename... Args> std::string Printf(const char* format, Args... args) {
    // The call with a null buffer and size zero only measures. The second call writes that many
    // characters, and the size + 1 lets snprintf put its terminating null in the slot std::string
    // keeps after its text.
    const int length = std::snprintf(nullptr, 0, format, args...);
    // A negative length is an encoding error and zero an empty text; both give an empty string.
    if (length <= 0)
        return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, format, args...);
    return text;
}

// Wider than int where the formula needs it: a value from a file may be anything.
std::string FormattedValue(ValueFormat format, int value) {
    switch (format) {
    case ValueFormat::GainFactor:
        // Integer division and remainder split the value into a power of two and a 64th step: 70
        // gives 2^1 * (1 + 6/64) = "x2.187500".
        return Printf("x%.6f", std::pow(2.0, value / 64) * (1.0 + (value % 64) / 64.0));
    case ValueFormat::BlackOffset:
        // The default 128 prints "0/1023", and 0 prints "-128/1023".
        return Printf("%lld/1023", static_cast<long long>(value) - 128);
    case ValueFormat::ShutterTime:
        // The variable shutter's default 2044 prints "16362 us".
        return Printf("%lld us", 8LL * value + 10);
    case ValueFormat::Number:
        break;
    }
    // Number rows, and any format value outside the listed cases, print as a plain decimal
    // integer.
    return std::to_string(value);
}

} // namespace

// Gives the same units FormattedValue writes, so a script reading the unit sees the panel's text.
std::string_view ParamDescriptor::Unit() const {
    switch (format) {
    case ValueFormat::GainFactor:
        return "x";
    case ValueFormat::BlackOffset:
        return "1/1023";
    case ValueFormat::ShutterTime:
        return "us";
    case ValueFormat::Number:
        break;
    }
    // This empty view becomes null in the "unit" field of ParamRowFields.
    return {};
}

// No bounds check is made, so the index must be 0 to PARAM_COUNT - 1. Within that range the
// pointer is never null, which the static_assert on kByRow guarantees.
const ParamDescriptor& DescriptorOf(int index) {
    return *kByRow.of[static_cast<std::size_t>(index)];
}

// Walks all rows in order and compares exactly; the lowest row with the key wins.
std::optional<int> FindParamKey(std::string_view key) {
    for (int i = 0; i < PARAM_COUNT; ++i)
        if (DescriptorOf(i).key == key)
            return i;
    return std::nullopt;
}

// A formatted row always yields text, whatever the value. A Number row yields the first caption
// with a matching value, or nothing: shutter_speed 255 gives "VARIABLE" and 9 gives nothing.
std::optional<std::string> LabelOf(int index, int value) {
    const ParamDescriptor& row = DescriptorOf(index);
    if (row.format != ValueFormat::Number)
        return FormattedValue(row.format, value);
    for (const ValueLabel& label : row.labels)
        if (label.value == value)
            return std::string(label.label);
    return std::nullopt;
}

// Both sides are folded on each comparison, so the caption tables keep their display spelling.
// Formatted and plain rows have no captions and always give nothing.
std::optional<int> ValueOfLabel(int index, std::string_view label) {
    const std::string wanted = Folded(label);
    for (const ValueLabel& candidate : DescriptorOf(index).labels)
        if (Folded(candidate.label) == wanted)
            return candidate.value;
    return std::nullopt;
}

// Starts from the row's key as its descriptor gives it, then lists the captions in table order,
// joined by ", ".
std::string UnknownLabelText(int index, std::string_view label) {
    std::string text = ParamKey(index) + ": no value is called \"" + std::string(label) + "\"";
    const std::span<const ValueLabel> labels = DescriptorOf(index).labels;
    // Formatted rows also land here, since they carry no captions.
    if (labels.empty())
        return text + "; it takes a number";
    std::string choices;
    for (const ValueLabel& candidate : labels)
        choices += (choices.empty() ? "" : ", ") + std::string(candidate.label);
    return text + "; one of " + choices;
}

// Takes the register facts from g_ParamDefs and the texts from the row's descriptor, and builds
// the fields in the fixed order scripts read them.
std::vector<std::pair<std::string, ParamField>> ParamRowFields(int index) {
    const CameraParamDef& def = g_ParamDefs[index];
    const ParamDescriptor& row = DescriptorOf(index);
    const std::string unit(row.Unit());
    // "unit" becomes a monostate (null) when Unit() is empty, that is for every Number row; "area"
    // names the write area, not the read area.
    return {
        {"index", index},
        {"key", std::string(row.key)},
        {"name", CCameraParams::GetParamName(index)},
        {"description", std::string(row.name)},
        {"area", AreaName(def.writeArea)},
        {"read_area", static_cast<int>(def.readArea)},
        {"write_area", static_cast<int>(def.writeArea)},
        {"address", static_cast<int>(def.address)},
        {"default", CCameraParams::GetDefault(index, true)},
        {"min", CCameraParams::GetMin(index, true)},
        {"max", CCameraParams::GetMax(index, true)},
        {"readable", (def.flags & PARAM_READABLE) != 0},
        {"write_all", (def.flags & PARAM_WRITE_ALL) != 0},
        {"labels", std::vector<ValueLabel>(row.labels.begin(), row.labels.end())},
        {"unit", unit.empty() ? ParamField() : ParamField(unit)},
    };
}

// Formatted rows are printed from the value as given; only Number rows go through
// CCameraParams::ToCamera before printing.
std::string PanelValueText(int index, int value) {
    const ParamDescriptor& row = DescriptorOf(index);
    if (row.format != ValueFormat::Number)
        return FormattedValue(row.format, value);
    return Printf(" %d ", CCameraParams::ToCamera(index, value));
}

// The listed codes cover the writeArea values g_ParamDefs uses: 0x01 for common rows and 0x10 for
// identification rows. The reserved row's 0x00 gives "-".
std::string AreaName(int writeArea) {
    switch (writeArea) {
    case 0x01:
        return "Common";
    case 0x03:
        return "TG";
    case 0x04:
        return "CMOS";
    case 0x10:
        return "INFO";
    default:
        return "-";
    }
}

} // namespace zr
