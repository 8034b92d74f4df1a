/*
 * Gives each parameter row a script key and a human description without a descriptor table. Rows
 * below PI_INFO_FIRST take their keys from a fixed list, the identification rows get numbered
 * keys, and the last two rows are named outright. FindParamKey searches by building each row's key
 * in turn.
 */
#include "ParamNames.h"

#include <array>
#include <cstdio>

#include "CameraParams.h"
#include "ParamTable.h"

namespace zr {
namespace {

// One key per row below PI_INFO_FIRST, in row order, indexed by row.
constexpr std::array<std::string_view, PI_INFO_FIRST> kNamedKeys = {
    "trigger_mode",     "shutter_speed",     "analog_gain",  "digital_gain", "trigger_polarity",
    "variable_shutter", "binning",           "data_bit",     "black_level",  "adjust_gain",
    "scan_area",        "v_start",           "v_width",      "h_start",      "h_width",
    "factory_set",      "defect_correction", "test_pattern", "flip",
};

} // namespace

std::string ParamKey(int index) {
    // Expects a non-negative index. Rows 19 to 40 become "info_" plus a two-digit offset, so row
    // 25 gives "info_06".
    if (index < PI_INFO_FIRST)
        return std::string(kNamedKeys[index]);
    if (index <= PI_INFO_LAST) {
        char key[16];
        std::snprintf(key, sizeof key, "info_%02d", index - PI_INFO_FIRST);
        return key;
    }
    // Every index past PI_INFO_LAST other than PI_INFO_ENABLE gets "reserved".
    return index == PI_INFO_ENABLE ? "info_enable" : "reserved";
}

std::optional<int> FindParamKey(std::string_view key) {
    for (int i = 0; i < PARAM_COUNT; ++i)
        if (key == ParamKey(i))
            return i;
    return std::nullopt;
}

// The two gain rows share IDS_GAIN_LEVEL in g_ParamDefs, so they are told apart here.
std::string ParamDescription(int index) {
    switch (index) {
    case PI_ANALOG_GAIN:
        return "Gain Level (analog)";
    case PI_DIGITAL_GAIN:
        return "Gain Level (digital)";
    default:
        return CCameraParams::GetParamName(index);
    }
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
