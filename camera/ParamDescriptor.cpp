#include "ParamDescriptor.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "CameraParams.h"

namespace zr {
namespace {

// The captions of the control panel's radio buttons, by the value each writes.
constexpr ValueLabel kTriggerMode[] = {{0, "OFF"}, {1, "FIXED"}};
constexpr ValueLabel kShutterSpeed[] = {
    {0, "OFF"},    {1, "1/60"},   {2, "1/100"},   {3, "1/250"},   {4, "1/1000"},
    {5, "1/2000"}, {6, "1/4000"}, {7, "1/10000"}, {8, "1/50000"}, {255, "VARIABLE"},
};
constexpr ValueLabel kAnalogGain[] = {
    {0, "x 1.0"}, {1, "x 1.5"}, {2, "x 2.0"}, {3, "x 3.0"},
    {4, "x 4.0"}, {5, "x 6.0"}, {6, "x 8.0"},
};
constexpr ValueLabel kPolarity[] = {{0, "POSI"}, {1, "NEGA"}};
constexpr ValueLabel kOffOn[] = {{0, "OFF"}, {1, "ON"}};
constexpr ValueLabel kDataBit[] = {{0, "8bit"}, {1, "10bit"}};
constexpr ValueLabel kScanArea[] = {{0, "OFF(SXGA)"}, {1, "ON"}, {2, "XGA"}, {3, "VGA"}};
constexpr ValueLabel kDirections[] = {{0, "OFF"}, {1, "H"}, {2, "V"}, {3, "HV"}};

constexpr ParamDescriptor Plain(std::string_view key, std::string_view name) {
    return {key, name, ValueFormat::Number, {}};
}

constexpr ParamDescriptor Buttons(std::string_view key, std::string_view name,
                                  std::span<const ValueLabel> labels) {
    return {key, name, ValueFormat::Number, labels};
}

constexpr ParamDescriptor Shown(std::string_view key, std::string_view name, ValueFormat format) {
    return {key, name, format, {}};
}

// Row for row with g_ParamDefs.
constexpr ParamDescriptor kDescriptors[] = {
    Buttons("trigger_mode", "Trigger mode", kTriggerMode),
    Buttons("shutter_speed", "Shutter speed", kShutterSpeed),
    Buttons("analog_gain", "Analog gain", kAnalogGain),
    Shown("digital_gain", "Digital gain", ValueFormat::GainFactor),
    Buttons("trigger_polarity", "Trigger polarity", kPolarity),
    Shown("variable_shutter", "Variable shutter", ValueFormat::ShutterTime),
    Buttons("binning", "Binning", kOffOn),
    Buttons("data_bit", "Data bit", kDataBit),
    Shown("black_level", "Black level", ValueFormat::BlackOffset),
    Plain("adjust_gain", "Adjust gain"),
    Buttons("scan_area", "Scan area", kScanArea),
    Plain("v_start", "Vertical start"),
    Plain("v_width", "Vertical width"),
    Plain("h_start", "Horizontal start"),
    Plain("h_width", "Horizontal width"),
    Plain("factory_set", "Factory set"),
    Buttons("defect_correction", "Defect correction", kOffOn),
    Buttons("test_pattern", "Test pattern", kDirections),
    Buttons("flip", "Flip", kDirections),
    // Two characters of an identification text a row.
    Plain("info_00", "Vendor name"),
    Plain("info_01", "Vendor name"),
    Plain("info_02", "Vendor name"),
    Plain("info_03", "Vendor name"),
    Plain("info_04", "Vendor name"),
    Plain("info_05", "Vendor name"),
    Plain("info_06", "Vendor name"),
    Plain("info_07", "Vendor name"),
    Plain("info_08", "Model name"),
    Plain("info_09", "Model name"),
    Plain("info_10", "Model name"),
    Plain("info_11", "Model name"),
    Plain("info_12", "Model name"),
    Plain("info_13", "Model name"),
    Plain("info_14", "Model name"),
    Plain("info_15", "Model name"),
    Plain("info_16", "Serial number"),
    Plain("info_17", "Serial number"),
    Plain("info_18", "Serial number"),
    Plain("info_19", "Serial number"),
    Plain("info_20", "Version"),
    Plain("info_21", "Version"),
    Plain("info_enable", "Information write enable"),
    Plain("reserved", "Reserved"),
};
static_assert(std::size(kDescriptors) == PARAM_COUNT, "one descriptor for each table row");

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
    const int length = std::snprintf(nullptr, 0, format, args...);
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
        return Printf("x%.6f", std::pow(2.0, value / 64) * (1.0 + (value % 64) / 64.0));
    case ValueFormat::BlackOffset:
        return Printf("%lld/1023", static_cast<long long>(value) - 128);
    case ValueFormat::ShutterTime:
        return Printf("%lld us", 8LL * value + 10);
    case ValueFormat::Number:
        break;
    }
    return std::to_string(value);
}

} // namespace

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
    return {};
}

const ParamDescriptor& DescriptorOf(int index) {
    return kDescriptors[index];
}

std::optional<int> FindParamKey(std::string_view key) {
    for (int i = 0; i < PARAM_COUNT; ++i)
        if (kDescriptors[i].key == key)
            return i;
    return std::nullopt;
}

std::optional<std::string> LabelOf(int index, int value) {
    const ParamDescriptor& row = DescriptorOf(index);
    if (row.format != ValueFormat::Number)
        return FormattedValue(row.format, value);
    for (const ValueLabel& label : row.labels)
        if (label.value == value)
            return std::string(label.label);
    return std::nullopt;
}

std::optional<int> ValueOfLabel(int index, std::string_view label) {
    const std::string wanted = Folded(label);
    for (const ValueLabel& candidate : DescriptorOf(index).labels)
        if (Folded(candidate.label) == wanted)
            return candidate.value;
    return std::nullopt;
}

std::string UnknownLabelText(int index, std::string_view label) {
    std::string text = ParamKey(index) + ": no value is called \"" + std::string(label) + "\"";
    const std::span<const ValueLabel> labels = DescriptorOf(index).labels;
    if (labels.empty())
        return text + "; it takes a number";
    std::string choices;
    for (const ValueLabel& candidate : labels)
        choices += (choices.empty() ? "" : ", ") + std::string(candidate.label);
    return text + "; one of " + choices;
}

std::vector<std::pair<std::string, ParamField>> ParamRowFields(int index) {
    const CameraParamDef& def = g_ParamDefs[index];
    const ParamDescriptor& row = DescriptorOf(index);
    const std::string unit(row.Unit());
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

std::string PanelValueText(int index, int value) {
    const ParamDescriptor& row = DescriptorOf(index);
    if (row.format != ValueFormat::Number)
        return FormattedValue(row.format, value);
    return Printf(" %d ", CCameraParams::ToCamera(index, value));
}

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
