// The rows' descriptors: keys, names, labels and the value texts.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

#include "CameraParams.h"
#include "ParamDescriptor.h"
#include "ParamTable.h"

namespace {

// Keys are gathered across all rows, and std::set::insert returns false in .second for a repeat,
// so a key used by two rows fails here.
TEST(ParamDescriptor, EveryRowHasItsOwnKeyANameAndLabelsItCanTake) {
    std::set<std::string_view> keys;
    for (int i = 0; i < PARAM_COUNT; ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        const zr::ParamDescriptor& row = zr::DescriptorOf(i);
        EXPECT_FALSE(row.key.empty());
        EXPECT_FALSE(row.name.empty());
        EXPECT_TRUE(keys.insert(row.key).second) << row.key << " twice";
        // FindParamKey must lead each key back to its own row, so that lookup by key and
        // DescriptorOf agree.
        EXPECT_EQ(zr::FindParamKey(row.key), i);
        // A row has a unit exactly when its format is not plain Number; a formatted row without a
        // unit, or a Number row with one, fails.
        EXPECT_EQ(row.Unit().empty(), row.format == zr::ValueFormat::Number);
        if (!row.labels.empty()) {
            EXPECT_EQ(row.format, zr::ValueFormat::Number) << "a row is shown one way";
        }
        // Label values are collected per row, because two rows may use the same number for
        // different captions. Each label must lie in the row's own range, be unique within the row
        // and read back both ways.
        std::set<int> values;
        for (const zr::ValueLabel& label : row.labels) {
            SCOPED_TRACE(std::string(label.label));
            EXPECT_GE(label.value, CCameraParams::GetMin(i, true));
            EXPECT_LE(label.value, CCameraParams::GetMax(i, true));
            EXPECT_TRUE(values.insert(label.value).second) << "value " << label.value << " twice";
            EXPECT_EQ(zr::ValueOfLabel(i, label.label), label.value);
            EXPECT_EQ(zr::LabelOf(i, label.value), std::string(label.label));
        }
    }
}

// Rows that share a caption text still read them as their own values.
TEST(ParamDescriptor, LabelsAreReadPerRow) {
    // A nullopt value marks text that is not a caption of that row. "x1.0" against "x1" shows that
    // the lookup compares whole texts and does not parse numbers. "0/1023", the panel text of
    // black level 128, is not read back as a value either.
    const struct {
        int index;
        const char* label;
        std::optional<int> value;
    } cases[] = {
        {PI_BINNING, "on", 1},
        {PI_DEFECT_CORRECTION, "ON", 1},
        {PI_SCAN_AREA, "ON", 1},
        {PI_FLIP, "v", 2},
        {PI_TEST_PATTERN, "H V", 3},
        {PI_TRIGGER_MODE, "ON", std::nullopt},
        {PI_BLACK_LEVEL, "0/1023", std::nullopt},
        {PI_ANALOG_GAIN, "x1.0", 0},
        {PI_ANALOG_GAIN, "x1", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zr::ValueOfLabel(c.index, c.label), c.value)
            << zr::ParamKey(c.index) << " " << c.label;
}

TEST(ParamDescriptor, KeysAreExact) {
    // The last information row answers to "info_21". Case, a trailing space, a suffix past the
    // last row, an empty text and a bare row number are all rejected.
    EXPECT_EQ(zr::FindParamKey("info_21"), PI_INFO_LAST);
    EXPECT_EQ(zr::FindParamKey("reserved"), PI_RESERVED);
    for (const char* text : {"", "Flip", "flip ", "info_22", "info_1", "43"})
        EXPECT_EQ(zr::FindParamKey(text), std::nullopt) << text;
}

// What the panel shows beside each scroll bar.
TEST(ParamDescriptor, PanelValueTexts) {
    // Digital gain texts fit a step of 1/64 below 64 (1 gives 1 + 1/64 = 1.015625) and 1/32 from
    // 64 to 127 (127 gives 2 + 63/32 = 3.96875). Black level is value minus 128 over 1023, and
    // INT_MIN giving -2147483776 shows the subtraction is done wider than int. Shutter is value ×
    // 8 + 10 us: 2044 gives 16352 + 10 = 16362, and INT_MAX gives 17179869186, again without
    // overflow. Plain Number rows are padded with one space on each side, a minus sign included.
    const struct {
        int param, value;
        const char* text;
    } cases[] = {
        {PI_DIGITAL_GAIN, 0, "x1.000000"},
        {PI_DIGITAL_GAIN, 1, "x1.015625"},
        {PI_DIGITAL_GAIN, 32, "x1.500000"},
        {PI_DIGITAL_GAIN, 64, "x2.000000"},
        {PI_DIGITAL_GAIN, 96, "x3.000000"},
        {PI_DIGITAL_GAIN, 127, "x3.968750"},
        {PI_DIGITAL_GAIN, 128, "x4.000000"},
        {PI_DIGITAL_GAIN, 255, "x15.875000"},
        {PI_BLACK_LEVEL, 0, "-128/1023"},
        {PI_BLACK_LEVEL, 128, "0/1023"},
        {PI_BLACK_LEVEL, 255, "127/1023"},
        {PI_BLACK_LEVEL, INT_MIN, "-2147483776/1023"},
        {PI_VARIABLE_SHUTTER, 0, "10 us"},
        {PI_VARIABLE_SHUTTER, 2044, "16362 us"},
        {PI_VARIABLE_SHUTTER, 65535, "524290 us"},
        {PI_VARIABLE_SHUTTER, INT_MAX, "17179869186 us"},
        {PI_H_START, 1280, " 1280 "},
        {PI_ADJUST_GAIN, 16, " 16 "},
        {PI_V_WIDTH, -3, " -3 "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zr::PanelValueText(c.param, c.value), c.text) << c.value;
        // Where the value has a text of its own, zrctl and the module show the same.
        const bool formatted = zr::DescriptorOf(c.param).format != zr::ValueFormat::Number;
        // LabelOf gives a text only for formatted rows; plain Number rows such as H_START return
        // nullopt even though PanelValueText pads their number.
        EXPECT_EQ(zr::LabelOf(c.param, c.value),
                  formatted ? std::optional<std::string>(c.text) : std::nullopt)
            << c.value;
    }
}

} // namespace
