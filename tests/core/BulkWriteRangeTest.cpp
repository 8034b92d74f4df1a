// Which values of a settings file lie outside the range of a row that a bulk
// write sends.
#include <gtest/gtest.h>

#include "BulkWriteRange.h"
#include "CameraParams.h"

namespace {

// Values taken from a default-constructed CCameraParams; the next test requires all of them to be
// in range.
zr::ZrValues Defaults() {
    return zr::CollectZrValues(CCameraParams());
}

TEST(BulkWriteRange, DefaultsAreInRange) {
    EXPECT_TRUE(zr::FindBulkWriteRangeViolations(Defaults()).empty());
}

// Each case changes a single row from the defaults, so at most that row can be reported; the cases
// pin the bounds, e.g. black level 0 to 255 inclusive and V_START from 1.
TEST(BulkWriteRange, OneValueAgainstItsRowsRange) {
    struct Case {
        int row;
        int value;
        bool violates;
    } cases[] = {
        {PI_BLACK_LEVEL, 999, true},
        {PI_BLACK_LEVEL, 256, true},
        {PI_BLACK_LEVEL, 255, false},
        {PI_BLACK_LEVEL, 0, false},
        {PI_BLACK_LEVEL, -1, true},
        {PI_TRIGGER_MODE, 5, true},
        {PI_V_START, 0, true},
        {PI_V_START, 1, false},
        {PI_H_WIDTH, 1281, true},
        {PI_VARIABLE_SHUTTER, 65535, false},
        {PI_VARIABLE_SHUTTER, 65536, true},
        // Rows a bulk write does not send, or sends as 0 whatever the file says.
        {PI_FACTORY_SET, 5, false},
        {PI_ADJUST_GAIN, 999, false},
        {PI_INFO_FIRST, 70000, false},
        {PI_INFO_ENABLE, -1, false},
        {PI_RESERVED, 12345, false},
    };
    for (const Case& c : cases) {
        zr::ZrValues values = Defaults();
        // Rebuilt each iteration so no earlier case's change carries over.
        values[c.row] = c.value;
        std::vector<zr::RangeViolation> found = zr::FindBulkWriteRangeViolations(values);
        ASSERT_EQ(found.size(), c.violates ? 1u : 0u) << c.row << " = " << c.value;
        if (c.violates) {
            EXPECT_EQ(found[0].row, c.row);
            EXPECT_EQ(found[0].value, c.value);
            // The reported bounds are copied from the row's entry in g_ParamDefs.
            EXPECT_EQ(found[0].min, g_ParamDefs[c.row].minimum);
            EXPECT_EQ(found[0].max, g_ParamDefs[c.row].maximum);
        }
    }
}

TEST(BulkWriteRange, EveryViolationInRowOrder) {
    zr::ZrValues values = Defaults();
    values[PI_FLIP] = 4;
    values[PI_TRIGGER_MODE] = -3;
    values[PI_BLACK_LEVEL] = 999;
    std::vector<zr::RangeViolation> found = zr::FindBulkWriteRangeViolations(values);
    // The values are set as FLIP, TRIGGER_MODE, BLACK_LEVEL but come back as TRIGGER_MODE,
    // BLACK_LEVEL, FLIP, in ascending row order.
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].row, PI_TRIGGER_MODE);
    EXPECT_EQ(found[0].value, -3);
    EXPECT_EQ(found[1].row, PI_BLACK_LEVEL);
    EXPECT_EQ(found[1].min, 0);
    EXPECT_EQ(found[1].max, 255);
    EXPECT_EQ(found[2].row, PI_FLIP);
    EXPECT_EQ(found[2].value, 4);
}

} // namespace
