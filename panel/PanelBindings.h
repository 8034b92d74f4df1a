#pragma once

#include "PanelIds.h"
#include "ParamTable.h"

// Which camera parameter each control of the panel stands for. What the
// values mean (the radios' captions, the value texts) is the parameter's
// descriptor (ParamDescriptor.h); a test holds the template's captions to it.
namespace zr {

// A radio writes one fixed value to one parameter.
struct RadioBinding {
    int radioId;
    int param;
    int value;
};

// A scroll bar's position is the parameter's value; its value text shows it
// as the parameter's descriptor says.
struct ScrollBinding {
    int barId;
    int param;
    int textId;
};

namespace panel_bindings_detail {
using namespace zr::ids::panel;

inline constexpr RadioBinding kRadios[] = {
    {IDC_MODE_OFF, PI_TRIGGER_MODE, 0},
    {IDC_MODE_FIXED, PI_TRIGGER_MODE, 1},
    {IDC_POLARITY_POSI, PI_TRIGGER_POLARITY, 0},
    {IDC_POLARITY_NEGA, PI_TRIGGER_POLARITY, 1},
    {IDC_DATA_BIT_8, PI_DATA_BIT, 0},
    {IDC_DATA_BIT_10, PI_DATA_BIT, 1},
    {IDC_BINNING_OFF, PI_BINNING, 0},
    {IDC_BINNING_ON, PI_BINNING, 1},
    {IDC_FLIP_OFF, PI_FLIP, 0},
    {IDC_FLIP_H, PI_FLIP, 1},
    {IDC_FLIP_V, PI_FLIP, 2},
    {IDC_FLIP_HV, PI_FLIP, 3},
    {IDC_TEST_PATTERN_OFF, PI_TEST_PATTERN, 0},
    {IDC_TEST_PATTERN_H, PI_TEST_PATTERN, 1},
    {IDC_TEST_PATTERN_V, PI_TEST_PATTERN, 2},
    {IDC_TEST_PATTERN_HV, PI_TEST_PATTERN, 3},
    {IDC_DEFECT_OFF, PI_DEFECT_CORRECTION, 0},
    {IDC_DEFECT_ON, PI_DEFECT_CORRECTION, 1},
    {IDC_SHUTTER_OFF, PI_SHUTTER_SPEED, 0},
    {IDC_SHUTTER_1_60, PI_SHUTTER_SPEED, 1},
    {IDC_SHUTTER_1_100, PI_SHUTTER_SPEED, 2},
    {IDC_SHUTTER_1_250, PI_SHUTTER_SPEED, 3},
    {IDC_SHUTTER_1_1000, PI_SHUTTER_SPEED, 4},
    {IDC_SHUTTER_1_2000, PI_SHUTTER_SPEED, 5},
    {IDC_SHUTTER_1_4000, PI_SHUTTER_SPEED, 6},
    {IDC_SHUTTER_1_10000, PI_SHUTTER_SPEED, 7},
    {IDC_SHUTTER_1_50000, PI_SHUTTER_SPEED, 8},
    {IDC_SHUTTER_VARIABLE, PI_SHUTTER_SPEED, 255},
    {IDC_ANALOG_X1_0, PI_ANALOG_GAIN, 0},
    {IDC_ANALOG_X1_5, PI_ANALOG_GAIN, 1},
    {IDC_ANALOG_X2_0, PI_ANALOG_GAIN, 2},
    {IDC_ANALOG_X3_0, PI_ANALOG_GAIN, 3},
    {IDC_ANALOG_X4_0, PI_ANALOG_GAIN, 4},
    {IDC_ANALOG_X6_0, PI_ANALOG_GAIN, 5},
    {IDC_ANALOG_X8_0, PI_ANALOG_GAIN, 6},
    {IDC_SCAN_OFF, PI_SCAN_AREA, 0},
    {IDC_SCAN_ON, PI_SCAN_AREA, 1},
    {IDC_SCAN_XGA, PI_SCAN_AREA, 2},
    {IDC_SCAN_VGA, PI_SCAN_AREA, 3},
};

// In the order the panel sets their ranges and shows their values.
inline constexpr ScrollBinding kScrollBars[] = {
    {IDC_DIGITAL_GAIN_BAR, PI_DIGITAL_GAIN, IDC_DIGITAL_GAIN_TEXT},
    {IDC_ADJUST_GAIN_BAR, PI_ADJUST_GAIN, IDC_ADJUST_GAIN_TEXT},
    {IDC_BLACK_BAR, PI_BLACK_LEVEL, IDC_BLACK_TEXT},
    {IDC_VARIABLE_BAR, PI_VARIABLE_SHUTTER, IDC_VARIABLE_TEXT},
    {IDC_V_START_BAR, PI_V_START, IDC_V_START_TEXT},
    {IDC_V_WIDTH_BAR, PI_V_WIDTH, IDC_V_WIDTH_TEXT},
    {IDC_H_START_BAR, PI_H_START, IDC_H_START_TEXT},
    {IDC_H_WIDTH_BAR, PI_H_WIDTH, IDC_H_WIDTH_TEXT},
};

// Hidden when the panel starts and never shown again.
inline constexpr int kHiddenControls[] = {
    IDC_ADJUST_GAIN_LABEL, IDC_ADJUST_GAIN_BAR, IDC_ADJUST_GAIN_TEXT, IDC_INFO_BOX,
    IDC_VENDOR_LABEL,      IDC_MODEL_LABEL,     IDC_SERIAL_LABEL,     IDC_VERSION_LABEL,
    IDC_VENDOR_TEXT,       IDC_MODEL_TEXT,      IDC_SERIAL_TEXT,      IDC_VERSION_TEXT,
    IDC_SERIAL_BOX,        IDC_SERIAL_EDIT,     IDC_SERIAL_SPIN,      IDC_SERIAL_WRITE,
    IDC_ANALOG_X6_0,       IDC_ANALOG_X8_0,     IDC_TEST_PATTERN_BOX, IDC_TEST_PATTERN_OFF,
    IDC_TEST_PATTERN_H,    IDC_TEST_PATTERN_V,  IDC_TEST_PATTERN_HV,  IDC_DEFECT_BOX,
    IDC_DEFECT_OFF,        IDC_DEFECT_ON,       IDC_SERIAL_7_DIGITS,  IDC_SERIAL_8_DIGITS,
};
} // namespace panel_bindings_detail

inline constexpr auto& kRadioBindings = panel_bindings_detail::kRadios;
inline constexpr auto& kScrollBindings = panel_bindings_detail::kScrollBars;
inline constexpr auto& kPanelHiddenControls = panel_bindings_detail::kHiddenControls;

} // namespace zr
