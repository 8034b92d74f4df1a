// Comparing two sets of camera settings: the rows a bulk write sends count,
// the rest (adjust gain, factory set, identification, reserved) do not.
#include <gtest/gtest.h>

#include "CameraParams.h"
#include "ZrCompare.h"

namespace {

zr::ZrValues Defaults() {
    return zr::CollectZrValues(CCameraParams());
}

TEST(ZrCompare, EqualSettingsHaveNoDifferences) {
    EXPECT_TRUE(zr::CompareSettings(Defaults(), Defaults()).empty());
}

TEST(ZrCompare, OnlyTheSettingsRowsOfABulkWriteCount) {
    struct Case {
        int index;
        bool compared;
    } cases[] = {
        {PI_TRIGGER_MODE, true}, {PI_BLACK_LEVEL, true}, {PI_ADJUST_GAIN, false},
        {PI_SCAN_AREA, true},    {PI_H_WIDTH, true},     {PI_FACTORY_SET, false},
        {PI_FLIP, true},         {PI_INFO_FIRST, false}, {PI_INFO_ENABLE, false},
        {PI_RESERVED, false},
    };
    for (const Case& c : cases) {
        zr::ZrValues changed = Defaults();
        changed[c.index] += 1;
        std::vector<zr::ZrDifference> differences = zr::CompareSettings(Defaults(), changed);
        EXPECT_EQ(zr::IsComparedRow(c.index), c.compared) << c.index;
        ASSERT_EQ(differences.size(), c.compared ? 1u : 0u) << c.index;
        if (c.compared) {
            EXPECT_EQ(differences[0].index, c.index);
            EXPECT_EQ(differences[0].expected, Defaults()[c.index]);
            EXPECT_EQ(differences[0].actual, Defaults()[c.index] + 1);
        }
    }
    int compared = 0;
    for (int i = 0; i < PARAM_COUNT; ++i)
        compared += zr::IsComparedRow(i) ? 1 : 0;
    EXPECT_EQ(compared, 17); // the 18 rows of a bulk write less the factory set
    EXPECT_FALSE(zr::IsComparedRow(-1));
    EXPECT_FALSE(zr::IsComparedRow(PARAM_COUNT));
}

TEST(ZrCompare, DifferencesComeInRowOrder) {
    zr::ZrValues a = Defaults();
    zr::ZrValues b = Defaults();
    b[PI_FLIP] = 3;
    b[PI_TRIGGER_MODE] = 1;
    b[PI_V_WIDTH] = -7; // values a file may hold, whatever the table's range
    std::vector<zr::ZrDifference> differences = zr::CompareSettings(a, b);
    ASSERT_EQ(differences.size(), 3u);
    EXPECT_EQ(differences[0].index, PI_TRIGGER_MODE);
    EXPECT_EQ(differences[1].index, PI_V_WIDTH);
    EXPECT_EQ(differences[1].actual, -7);
    EXPECT_EQ(differences[2].index, PI_FLIP);
}

} // namespace
