/*
 * Lays out the camera control panel as one constant array of controls, grouped section by section,
 * with each section led by its group box. Most settings are radio groups. CS_GROUP on the first
 * radio of a section opens a new group, so the radios up to the next CS_GROUP exclude one another,
 * and CS_PUSHLIKE draws them as buttons. Numeric settings pair a ValueText that shows the value
 * with a scroll bar that sets it. The ids come from PanelIds.h.
 */
#pragma once

#include <iterator>

#include "DialogTemplate.h"
#include "PanelIds.h"

// Template 101: the control panel form, 359 x 369 dialog units, 94 controls
// in tab order. The group boxes stand where the camera's form has always had
// them; the controls are laid out inside their boxes.
namespace zr {

namespace panel_template_detail {

using namespace zr::ids::panel;
using K = ControlKind;

// Array order is tab order and also decides radio grouping. A radio inserted between a group's
// first member and the rest joins that group. Dropping a CS_GROUP merges two groups: without it on
// IDC_POLARITY_POSI, the two POLARITY radios would join the MODE group, and only one of the four
// could be checked. The grids follow fixed steps: the shutter radios form two columns of five at x
// 13 and 58, with rows 11 units apart from y 172 to 216.
inline constexpr ControlTemplate kControls[] = {
    // FACTORY
    {IDC_FACTORY_BOX, K::GroupBox, "FACTORY", 8, 7, 43, 34, CS_NONE},
    {IDC_FACTORY_SET, K::PushButton, "SET", 14, 18, 31, 15, CS_NONE},

    // DATA BIT
    {IDC_DATA_BIT_BOX, K::GroupBox, "DATA BIT", 7, 49, 43, 50, CS_NONE},
    {IDC_DATA_BIT_8, K::RadioButton, "8bit", 13, 60, 31, 15, CS_GROUP | CS_PUSHLIKE},
    {IDC_DATA_BIT_10, K::RadioButton, "10bit", 13, 78, 31, 15, CS_PUSHLIKE},

    // BINNING
    {IDC_BINNING_BOX, K::GroupBox, "BINNING", 61, 7, 43, 45, CS_NONE},
    {IDC_BINNING_OFF, K::RadioButton, "OFF", 67, 18, 31, 13, CS_GROUP | CS_PUSHLIKE},
    {IDC_BINNING_ON, K::RadioButton, "ON", 67, 34, 31, 13, CS_PUSHLIKE},

    // TRIGGER
    {IDC_TRIGGER_BOX, K::GroupBox, "TRIGGER", 7, 101, 101, 55, CS_NONE},
    {IDC_MODE_BOX, K::GroupBox, "MODE", 14, 109, 39, 43, CS_NONE},
    {IDC_MODE_OFF, K::RadioButton, "OFF", 19, 121, 29, 13, CS_GROUP | CS_PUSHLIKE},
    {IDC_MODE_FIXED, K::RadioButton, "FIXED", 19, 135, 29, 13, CS_PUSHLIKE},
    {IDC_POLARITY_BOX, K::GroupBox, "POLARITY", 61, 109, 39, 43, CS_NONE},
    {IDC_POLARITY_POSI, K::RadioButton, "POSI", 66, 121, 29, 13, CS_GROUP | CS_PUSHLIKE},
    {IDC_POLARITY_NEGA, K::RadioButton, "NEGA", 66, 135, 29, 13, CS_PUSHLIKE},

    // SCAN AREA
    {IDC_SCAN_AREA_BOX, K::GroupBox, "SCAN AREA", 112, 7, 156, 150, CS_NONE},
    {IDC_SCAN_OFF, K::RadioButton, "OFF(SXGA)", 118, 18, 48, 10, CS_GROUP},
    {IDC_SCAN_ON, K::RadioButton, "ON", 168, 18, 26, 10, CS_NONE},
    {IDC_SCAN_XGA, K::RadioButton, "XGA", 196, 18, 30, 10, CS_NONE},
    {IDC_SCAN_VGA, K::RadioButton, "VGA", 230, 18, 30, 10, CS_NONE},
    {IDC_V_START_LABEL, K::Label, "START", 118, 66, 26, 8, CS_CENTER},
    {IDC_V_WIDTH_LABEL, K::Label, "WIDTH", 144, 66, 26, 8, CS_CENTER},
    {IDC_V_START_TEXT, K::ValueText, "", 118, 76, 24, 12, CS_RIGHT},
    {IDC_V_WIDTH_TEXT, K::ValueText, "", 144, 76, 24, 12, CS_RIGHT},
    {IDC_V_START_BAR, K::VScrollBar, "", 125, 91, 10, 57, CS_NONE},
    {IDC_V_WIDTH_BAR, K::VScrollBar, "", 151, 91, 10, 57, CS_NONE},
    {IDC_H_START_LABEL, K::Label, "START", 118, 34, 24, 8, CS_NONE},
    {IDC_H_WIDTH_LABEL, K::Label, "WIDTH", 118, 50, 24, 8, CS_NONE},
    {IDC_H_START_TEXT, K::ValueText, "", 144, 32, 24, 12, CS_RIGHT},
    {IDC_H_WIDTH_TEXT, K::ValueText, "", 144, 48, 24, 12, CS_RIGHT},
    {IDC_H_START_BAR, K::HScrollBar, "", 173, 33, 84, 10, CS_NONE},
    {IDC_H_WIDTH_BAR, K::HScrollBar, "", 173, 49, 84, 10, CS_NONE},
    {IDC_SCAN_PREVIEW, K::BlackFrame, "", 173, 78, 84, 70, CS_DISABLED},

    // FLIP
    {IDC_FLIP_BOX, K::GroupBox, "FLIP", 274, 7, 69, 45, CS_NONE},
    {IDC_FLIP_OFF, K::RadioButton, "OFF", 280, 18, 27, 13, CS_GROUP | CS_PUSHLIKE},
    {IDC_FLIP_H, K::RadioButton, "H", 310, 18, 27, 13, CS_PUSHLIKE},
    {IDC_FLIP_V, K::RadioButton, "V", 280, 34, 27, 13, CS_PUSHLIKE},
    {IDC_FLIP_HV, K::RadioButton, "HV", 310, 34, 27, 13, CS_PUSHLIKE},

    // TEST PATTERN
    {IDC_TEST_PATTERN_BOX, K::GroupBox, "TEST PATTERN", 273, 59, 69, 44, CS_NONE},
    {IDC_TEST_PATTERN_OFF, K::RadioButton, "OFF", 279, 70, 27, 13, CS_GROUP | CS_PUSHLIKE},
    {IDC_TEST_PATTERN_H, K::RadioButton, "H", 309, 70, 27, 13, CS_PUSHLIKE},
    {IDC_TEST_PATTERN_V, K::RadioButton, "V", 279, 86, 27, 13, CS_PUSHLIKE},
    {IDC_TEST_PATTERN_HV, K::RadioButton, "HV", 309, 86, 27, 13, CS_PUSHLIKE},

    // DEFECT CORRECTION
    {IDC_DEFECT_BOX, K::GroupBox, "DEFECT CORRECTION", 274, 118, 76, 36, CS_NONE},
    {IDC_DEFECT_OFF, K::RadioButton, "OFF", 280, 131, 30, 14, CS_GROUP | CS_PUSHLIKE},
    {IDC_DEFECT_ON, K::RadioButton, "ON", 314, 131, 30, 14, CS_PUSHLIKE},

    // SHUTTER SPEED
    {IDC_SHUTTER_BOX, K::GroupBox, "SHUTTER SPEED", 7, 161, 101, 98, CS_NONE},
    {IDC_SHUTTER_OFF, K::RadioButton, "OFF", 13, 172, 44, 10, CS_GROUP},
    {IDC_SHUTTER_1_60, K::RadioButton, "1/60", 13, 183, 44, 10, CS_NONE},
    {IDC_SHUTTER_1_100, K::RadioButton, "1/100", 13, 194, 44, 10, CS_NONE},
    {IDC_SHUTTER_1_250, K::RadioButton, "1/250", 13, 205, 44, 10, CS_NONE},
    {IDC_SHUTTER_1_1000, K::RadioButton, "1/1000", 13, 216, 44, 10, CS_NONE},
    {IDC_SHUTTER_1_2000, K::RadioButton, "1/2000", 58, 172, 46, 10, CS_NONE},
    {IDC_SHUTTER_1_4000, K::RadioButton, "1/4000", 58, 183, 46, 10, CS_NONE},
    {IDC_SHUTTER_1_10000, K::RadioButton, "1/10000", 58, 194, 46, 10, CS_NONE},
    {IDC_SHUTTER_1_50000, K::RadioButton, "1/50000", 58, 205, 46, 10, CS_NONE},
    {IDC_SHUTTER_VARIABLE, K::RadioButton, "VARIABLE", 58, 216, 46, 10, CS_NONE},
    {IDC_VARIABLE_LABEL, K::Label, "Variable Value", 13, 231, 50, 8, CS_NONE},
    {IDC_VARIABLE_TEXT, K::ValueText, "", 62, 229, 42, 12, CS_RIGHT},
    {IDC_VARIABLE_BAR, K::HScrollBar, "", 13, 244, 91, 10, CS_NONE},

    // GAIN
    {IDC_GAIN_BOX, K::GroupBox, "GAIN", 113, 161, 84, 108, CS_NONE},
    {IDC_DIGITAL_GAIN_LABEL, K::Label, "DIGITAL GAIN", 119, 172, 60, 8, CS_NONE},
    {IDC_DIGITAL_GAIN_TEXT, K::ValueText, "", 119, 182, 46, 12, CS_RIGHT},
    {IDC_DIGITAL_GAIN_BAR, K::HScrollBar, "", 119, 196, 72, 10, CS_NONE},
    {IDC_ANALOG_GAIN_BOX, K::GroupBox, "ANALOG GAIN", 117, 207, 74, 58, CS_NONE},
    {IDC_ANALOG_X1_0, K::RadioButton, "x 1.0", 123, 218, 31, 10, CS_GROUP},
    {IDC_ANALOG_X1_5, K::RadioButton, "x 1.5", 123, 229, 31, 10, CS_NONE},
    {IDC_ANALOG_X2_0, K::RadioButton, "x 2.0", 123, 240, 31, 10, CS_NONE},
    {IDC_ANALOG_X3_0, K::RadioButton, "x 3.0", 123, 251, 31, 10, CS_NONE},
    {IDC_ANALOG_X4_0, K::RadioButton, "x 4.0", 157, 218, 31, 10, CS_NONE},
    {IDC_ANALOG_X6_0, K::RadioButton, "x 6.0", 157, 229, 31, 10, CS_NONE},
    {IDC_ANALOG_X8_0, K::RadioButton, "x 8.0", 157, 240, 31, 10, CS_NONE},

    // BLACK LEVEL
    {IDC_BLACK_LEVEL_BOX, K::GroupBox, "BLACK LEVEL", 201, 161, 84, 44, CS_NONE},
    {IDC_BLACK_LABEL, K::Label, "BLACK", 207, 174, 26, 8, CS_NONE},
    {IDC_BLACK_TEXT, K::ValueText, "", 235, 172, 44, 12, CS_RIGHT},
    {IDC_BLACK_BAR, K::HScrollBar, "", 207, 188, 72, 10, CS_NONE},

    // SET SERIAL NUMBER
    {IDC_SERIAL_BOX, K::GroupBox, "SET SERIAL NUMBER", 7, 293, 110, 63, CS_NONE},
    {IDC_SERIAL_EDIT, K::Edit, "", 13, 305, 52, 13, CS_RIGHT | CS_HSCROLL},
    {IDC_SERIAL_SPIN, K::UpDown, "", 65, 305, 10, 13, CS_NONE},
    {IDC_SERIAL_WRITE, K::PushButton, "WRITE", 81, 305, 30, 13, CS_NONE},
    {IDC_SERIAL_7_DIGITS, K::RadioButton, "7 digits", 13, 326, 44, 10, CS_GROUP},
    {IDC_SERIAL_8_DIGITS, K::RadioButton, "8 digits", 60, 326, 44, 10, CS_NONE},

    // CAMERA INFORMATION
    {IDC_INFO_BOX, K::GroupBox, "CAMERA INFORMATION", 126, 293, 142, 64, CS_NONE},
    {IDC_VENDOR_LABEL, K::Label, "VNEDOR NAME : ", 132, 306, 62, 8, CS_NONE},
    {IDC_MODEL_LABEL, K::Label, "MODEL NAME : ", 132, 318, 62, 8, CS_NONE},
    {IDC_SERIAL_LABEL, K::Label, "SERIAL NUMBER : ", 132, 330, 62, 8, CS_NONE},
    {IDC_VERSION_LABEL, K::Label, "VERSION : ", 132, 342, 62, 8, CS_NONE},
    {IDC_VENDOR_TEXT, K::ValueText, "****************", 196, 304, 66, 11, CS_NONE},
    {IDC_MODEL_TEXT, K::ValueText, "**********", 196, 316, 66, 11, CS_NONE},
    {IDC_SERIAL_TEXT, K::ValueText, "*******", 196, 328, 66, 11, CS_NONE},
    {IDC_VERSION_TEXT, K::ValueText, "******", 196, 340, 66, 11, CS_NONE},

    // Adjust-Gain, never shown
    {IDC_ADJUST_GAIN_LABEL, K::Label, "Adjust-Gain", 207, 213, 40, 8, CS_HIDDEN | CS_DISABLED},
    {IDC_ADJUST_GAIN_TEXT, K::ValueText, "", 250, 211, 30, 12, CS_HIDDEN | CS_DISABLED | CS_RIGHT},
    {IDC_ADJUST_GAIN_BAR, K::HScrollBar, "", 207, 225, 72, 10, CS_HIDDEN | CS_DISABLED},
};

// Guards the count, so adding or removing a control without updating this check stops the build.
// It counts entries only, not distinct ids. The three hidden, disabled Adjust-Gain controls at the
// end count toward the 94.
static_assert(std::size(kControls) == 94, "template 101 holds 94 controls");

} // namespace panel_template_detail

// The panel's title is empty. The 8-point MS Sans Serif font sets the size of a dialog unit, so
// every position above scales with it. The 359 x 369 size keeps the lowest box, CAMERA
// INFORMATION, which ends at y 293 + 64 = 357, inside the dialog.
inline constexpr DialogTemplate kPanelTemplate{ids::panel::IDD_CONTROL_PANEL,
                                               "",
                                               359,
                                               369,
                                               8,
                                               panel_template_detail::kControls,
                                               "MS Sans Serif"};

} // namespace zr
