// The parameter table; the table accessors, kept values and
// the camera character codes.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "CameraParams.h"
#include "ParamTable.h"

namespace {

// One expected table row, whose fields follow CameraParamDef field by field, plus the text
// GetParamName must return.
struct Row {
    int index;
    int flags;
    int readArea;
    int writeArea;
    int address;
    int def;
    int min;
    int max;
    int nameId;
    const char* name;
};

// Rows of the camera's parameter table, as documented.
const Row kRows[] = {
    {0, 3, 0x81, 0x01, 0x04, 0, 0, 4, 62202, "Trigger Mode"},
    {1, 3, 0x81, 0x01, 0x08, 0, 0, 255, 62201, "Shutter Speed"},
    {2, 3, 0x81, 0x01, 0x0B, 0, 0, 6, 62207, "Gain Level"},
    {3, 3, 0x81, 0x01, 0x0C, 0, 0, 255, 62207, "Gain Level"},
    {4, 3, 0x81, 0x01, 0x0F, 0, 0, 1, 62204, "Trigger Polarity"},
    {5, 3, 0x81, 0x01, 0x11, 2044, 0, 65535, 62240, "Programable Shutter"},
    {6, 3, 0x81, 0x01, 0x13, 0, 0, 2, 62275, "V-binning OFF/x2/x4"},
    {7, 3, 0x81, 0x01, 0x14, 1, 0, 1, 62238, "Data Bit"},
    {8, 3, 0x81, 0x01, 0x17, 128, 0, 255, 62208, "Black Level"},
    {9, 2, 0x81, 0x01, 0x1C, 16, 0, 64, 62242, "Adjust Gain"},
    {10, 3, 0x81, 0x01, 0x1E, 0, 0, 3, 62246, "Partial Scan ON/OFF"},
    {11, 3, 0x81, 0x01, 0x1F, 1, 1, 1024, 62280, "Virtual Start"},
    {12, 3, 0x81, 0x01, 0x20, 1024, 1, 1024, 62281, "Virtual Width"},
    {13, 3, 0x81, 0x01, 0x23, 1, 1, 1280, 62282, "Horizontal Start"},
    {14, 3, 0x81, 0x01, 0x24, 1280, 1, 1280, 62283, "Horizontal Width"},
    {15, 3, 0x81, 0x01, 0x45, 0, 0, 1, 62269, "Factory Set"},
    {16, 3, 0x81, 0x01, 0x4B, 0, 0, 1, 62285, "Defect Correction ON/OFF"},
    {17, 3, 0x81, 0x01, 0x50, 0, 0, 3, 62273, "Test Patarn"},
    {18, 3, 0x81, 0x01, 0x51, 0, 0, 3, 62279, "FLIP OFF/ON"},
    {19, 2, 0x90, 0x10, 0x00, 0, 0, 65535, 62265, "Camera Information"},
    {27, 2, 0x90, 0x10, 0x08, 0, 0, 65535, 62265, "Camera Information"},
    {40, 2, 0x90, 0x10, 0x15, 0, 0, 65535, 62265, "Camera Information"},
    {41, 2, 0x81, 0x01, 0x60, 0, 0, 65535, 62265, "Camera Information"},
    {42, 0, 0x00, 0x00, 0x00, 0, 0, 0, 62231, "(Reserved)"},
};

// gtest calls this PrintTo to show a failing parameter, so messages name the row index instead of
// dumping the struct's bytes.
void PrintTo(const Row& r, std::ostream* os) {
    *os << "row " << r.index;
}

class ParamRow : public ::testing::TestWithParam<Row> {};

// Each reference row is checked against g_ParamDefs at its own index, so kRows can leave out most
// of the information block, which InformationRows covers.
TEST_P(ParamRow, MatchesTheReference) {
    const Row& r = GetParam();
    const CameraParamDef& d = g_ParamDefs[r.index];
    EXPECT_EQ(d.flags, r.flags);
    EXPECT_EQ(d.readArea, r.readArea);
    EXPECT_EQ(d.writeArea, r.writeArea);
    EXPECT_EQ(d.address, r.address);
    EXPECT_EQ(d.defaultValue, r.def);
    EXPECT_EQ(d.minimum, r.min);
    EXPECT_EQ(d.maximum, r.max);
    EXPECT_EQ(d.fromCamera, nullptr);
    EXPECT_EQ(d.toCamera, nullptr);
    EXPECT_EQ(d.nameId, r.nameId);
    EXPECT_EQ(CCameraParams::GetParamName(r.index), r.name);
    // The accessors must return the raw fields' numbers; each is called here with one value of its
    // boolean argument.
    EXPECT_EQ(CCameraParams::GetDefault(r.index, true), r.def);
    EXPECT_EQ(CCameraParams::GetMin(r.index, false), r.min);
    EXPECT_EQ(CCameraParams::GetMax(r.index, true), r.max);
}

// The generator yields names such as "Index0" and "Index41"; gtest needs them unique and
// alphanumeric, which holds because each index appears once in kRows.
INSTANTIATE_TEST_SUITE_P(Rows, ParamRow, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& i) {
                             return "Index" + std::to_string(i.param.index);
                         });

TEST(ParamTable, InformationRows) {
    // Rows 19 to 40 form one block in area 0x90/0x10 with consecutive addresses from 0: row 27 has
    // address 8 and row 40 has address 21 (0x15). Row 41 shares the name but sits in area
    // 0x81/0x01, so the loop stops at 40.
    for (int i = 19; i <= 40; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_ParamDefs[i].flags, PARAM_READABLE);
        EXPECT_EQ(g_ParamDefs[i].readArea, 0x90);
        EXPECT_EQ(g_ParamDefs[i].writeArea, 0x10);
        EXPECT_EQ(g_ParamDefs[i].address, i - 19);
        EXPECT_EQ(g_ParamDefs[i].maximum, 65535);
        EXPECT_EQ(CCameraParams::GetParamName(i), "Camera Information");
    }
}

// With no row carrying a hook, FromCamera and ToCamera must hand any value back unchanged,
// including a negative one and one far beyond a row's maximum.
TEST(ParamTable, NoRowHasAConversionHook) {
    for (int i = 0; i < PARAM_COUNT; ++i) {
        EXPECT_EQ(g_ParamDefs[i].fromCamera, nullptr) << i;
        EXPECT_EQ(g_ParamDefs[i].toCamera, nullptr) << i;
        EXPECT_EQ(CCameraParams::FromCamera(i, -7), -7);
        EXPECT_EQ(CCameraParams::ToCamera(i, 123456), 123456);
    }
}

// Rows with flags 3 fall in both sets and rows with flags 2 only in the readable one, so
// PARAM_WRITE_ALL is 1 and PARAM_READABLE is 2; no other bit may be set.
TEST(ParamTable, BulkSets) {
    std::vector<int> writeAll;
    std::vector<int> readable;
    for (int i = 0; i < PARAM_COUNT; ++i) {
        if (g_ParamDefs[i].flags & PARAM_WRITE_ALL)
            writeAll.push_back(i);
        if (g_ParamDefs[i].flags & PARAM_READABLE)
            readable.push_back(i);
        EXPECT_EQ(g_ParamDefs[i].flags & ~(PARAM_WRITE_ALL | PARAM_READABLE), 0) << i;
    }
    // Row 9 (Adjust Gain, flags 2) is the only row below 19 left out of the write-all set.
    EXPECT_EQ(writeAll,
              (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
    // 42 distinct indices with 0 first and 41 last means every row from 0 to 41 is readable; the
    // reserved row 42 has flags 0.
    EXPECT_EQ(readable.size(), 42u);
    EXPECT_EQ(readable.front(), 0);
    EXPECT_EQ(readable.back(), 41);
}

TEST(ParamTable, EdgeCasesOfThePart) {
    EXPECT_EQ(CCameraParams::GetMin(11, true), 1);
    EXPECT_EQ(CCameraParams::GetMax(14, true), 1280);
    EXPECT_EQ(CCameraParams::GetDefault(5, false), 2044);
    EXPECT_EQ(CCameraParams::GetDefault(12, false), 1024);
    EXPECT_EQ(CCameraParams::GetDefault(8, false), 128);
    EXPECT_EQ(CCameraParams::GetDefault(9, false), 16);
    // Rows 2 and 3 carry the same nameId, 62207, so they show the same name.
    EXPECT_EQ(CCameraParams::GetParamName(3), CCameraParams::GetParamName(2));
    std::string name;
    // This overload fills a caller's string instead of returning one.
    CCameraParams::GetParamName(14, name);
    EXPECT_EQ(name, "Horizontal Width");
}

// A fresh CCameraParams holds each row's default and status 0.
TEST(KeptValues, DefaultsAfterConstruction) {
    CCameraParams p;
    EXPECT_EQ(p.GetValue(5, false), 2044);
    EXPECT_EQ(p.GetValue(12, false), 1024);
    EXPECT_EQ(p.GetValue(42, false), 0);
    for (int i = 0; i < PARAM_COUNT; ++i)
        EXPECT_EQ(p.GetValue(i, true), g_ParamDefs[i].defaultValue) << i;
    EXPECT_EQ(p.GetStatus(), 0);
}

// SetValue returns 1 when the kept value changes and 0 when it already held that value, under
// either boolean argument.
TEST(KeptValues, SetValueReportsAChange) {
    CCameraParams p;
    EXPECT_EQ(p.SetValue(8, 128, false), 0);
    EXPECT_EQ(p.SetValue(8, 200, true), 1);
    EXPECT_EQ(p.GetValue(8, false), 200);
    EXPECT_EQ(p.SetValue(8, 200, false), 0);
    // Nothing clamps to the row's range.
    EXPECT_EQ(p.SetValue(4, 99, false), 1);
    // Row 4's range is 0..1, yet 99 and -5 are kept and reported as changes.
    EXPECT_EQ(p.GetValue(4, true), 99);
    EXPECT_EQ(p.SetValue(4, -5, false), 1);
    EXPECT_EQ(p.GetValue(4, false), -5);
}

TEST(KeptValues, ResetValue) {
    CCameraParams p;
    p.SetValue(12, 3, false);
    // ResetValue stores the row's default and returns it: row 12 goes from 3 back to 1024.
    EXPECT_EQ(p.ResetValue(12), 1024);
    EXPECT_EQ(p.GetValue(12, false), 1024);
}

// ch is unsigned and wider than a byte so that values above 0xFF can be probed.
struct CharCode {
    unsigned ch;
    int code;
};

// Digits map to 0..9 and letters to 10..35 regardless of case, so 'M' and 'm' both give 10 + 12 =
// 22. 0x141 gives -1 although its low byte 0x41 is 'A', code 10, so the code is not taken from the
// low byte alone.
const CharCode kCharCodes[] = {
    {'0', 0},
    {'9', 9},
    {'A', 10},
    {'a', 10},
    {'Z', 35},
    {'z', 35},
    {'M', 22},
    {'m', 22},
    {0xB1, 136},
    {0xDD, 180},
    {0xC0, 151},
    {0xAC, 195},
    {0xAD, 196},
    {0xAE, 197},
    {0xAF, 198},
    {'!', 203},
    {'?', 204},
    {'/', 205},
    {' ', 207},
    {'+', 208},
    {'-', 209},
    {'&', 220},
    {'(', 221},
    {')', 222},
    {':', 225},
    {';', 226},
    {'.', 227},
    {'~', 228},
    {0xDE, 240},
    {0xDF, 241},
    {',', 242},
    {0xA6, 243},
    // Everything else has no code.
    {'#', -1},
    {'*', -1},
    {0xA1, -1},
    {0xE0, -1},
    {0xA7, -1},
    {0xAB, -1},
    {0xB0, -1},
    {0x00, -1},
    {'@', -1},
    {'[', -1},
    {'`', -1},
    {'{', -1},
    {'"', -1},
    {'\'', -1},
    {'<', -1},
    {'=', -1},
    {'_', -1},
    {0x7F, -1},
    {0xFF, -1},
    {0x100, -1},
    {0x141, -1},
    {0x8140, -1},
    {'\t', -1},
    {0xA5, -1},
};

// IsCameraChar must agree with CharToCameraCode: true exactly when the code is not -1.
TEST(CharToCameraCode, Table) {
    for (const CharCode& c : kCharCodes) {
        EXPECT_EQ(CCameraParams::CharToCameraCode(c.ch), c.code)
            << "character 0x" << std::hex << c.ch;
        EXPECT_EQ(CCameraParams::IsCameraChar(c.ch), c.code != -1)
            << "character 0x" << std::hex << c.ch;
    }
}

// Each code in this range is the character minus 41: 0xB1 is 177 - 41 = 136 and 0xDD is 221 - 41 =
// 180, as in kCharCodes.
TEST(CharToCameraCode, KatakanaRangeIsCharacterMinus41) {
    for (unsigned c = 0xB1; c <= 0xDD; ++c)
        EXPECT_EQ(CCameraParams::CharToCameraCode(c), static_cast<int>(c) - 41);
}

// Counting over every value below 0x10000 proves no character outside the listed groups has a
// code. The 17 single characters are the codes in kCharCodes outside the digit, letter and two
// byte ranges, and the total is 128.
TEST(CharToCameraCode, CountOfCharactersWithACode) {
    int n = 0;
    for (unsigned c = 0; c < 0x10000; ++c)
        n += CCameraParams::IsCameraChar(c) ? 1 : 0;
    // 10 digits, 52 letters, 45 katakana, 4 small katakana, 17 single characters.
    EXPECT_EQ(n, 10 + 52 + 45 + 4 + 17);
}

} // namespace
