/*
 * Tests for the simulated camera's register model, checking it only through its public calls: Get,
 * Set, SetValue, Value, the identity setters and Execute on seven-byte commands. Dump snapshots
 * every register so a test can prove that a refused or ignored call changed nothing. The cases
 * cover the shipped register values, how identity texts are packed into the Info area,
 * write-then-read through Execute, area codes the model does not know, the factory set with its
 * read polls, stuck registers, and the byte order each area uses for numbers.
 */
#include "CameraModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using zrsim::Area;
using zrsim::CameraModel;
using zrsim::Command;
using zrsim::RegBytes;

namespace {

// The areas that Dump walks, in a fixed order so that two dumps compare element by element.
constexpr Area kAllAreas[] = {Area::Common, Area::TG, Area::CMOS, Area::Info};

// Reads each area's addresses 0 to 255 through Get, giving 4 × 256 = 1024 entries; Get goes around
// Execute, so taking a snapshot cannot itself change the model.
std::vector<RegBytes> Dump(const CameraModel& m) {
    std::vector<RegBytes> all;
    for (Area a : kAllAreas) {
        for (int addr = 0; addr < 256; ++addr) {
            all.push_back(m.Get(a, static_cast<std::uint8_t>(addr)));
        }
    }
    return all;
}

// A register as the Info area holds text: the first character in byte 0, the second in byte 1,
// byte 2 always zero; Chars(c, 0) is the odd last character of a text.
RegBytes Chars(char a, char b) {
    return {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), 0};
}

struct RegCase {
    const char* what;
    Area area;
    std::uint8_t addr;
    RegBytes bytes;
};

} // namespace

TEST(CameraModelDefaults, RegistersHoldTheShippedValuesAsOnTheWire) {
    // Common two-byte values are stored high byte first, so 0x07, 0xFC reads as 7 × 256 + 252 =
    // 2044.
    const RegCase cases[] = {
        {"2-byte Common value, high byte first (2044)", Area::Common, 0x11, {0x07, 0xFC, 0x00}},
        {"2-byte Common value 1", Area::Common, 0x1F, {0x00, 0x01, 0x00}},
        {"2-byte Common value 1024", Area::Common, 0x20, {0x04, 0x00, 0x00}},
        {"2-byte Common value 1", Area::Common, 0x23, {0x00, 0x01, 0x00}},
        {"2-byte Common value 1280", Area::Common, 0x24, {0x05, 0x00, 0x00}},
        {"1-byte Common value 128", Area::Common, 0x17, {0x80, 0x00, 0x00}},
        {"1-byte Common value 1", Area::Common, 0x14, {0x01, 0x00, 0x00}},
        {"1-byte Common value 16", Area::Common, 0x1C, {0x10, 0x00, 0x00}},
        {"factory set idle", Area::Common, 0x45, {0, 0, 0}},
        {"write enable", Area::Common, 0x60, {0, 0, 0}},
        {"TG starts cleared", Area::TG, 0x00, {0, 0, 0}},
        {"CMOS starts cleared", Area::CMOS, 0xFF, {0, 0, 0}},
        {"vendor, first two characters", Area::Info, 0x00, Chars('M', 'O')},
        {"vendor, odd last character", Area::Info, 0x03, Chars('E', 0)},
        {"vendor, padding", Area::Info, 0x07, Chars(0, 0)},
        {"model, first two characters", Area::Info, 0x08, Chars('Z', 'R')},
        {"model, last character", Area::Info, 0x0D, Chars('C', 0)},
        {"serial, first two digits", Area::Info, 0x10, Chars('1', '2')},
        {"serial, 7th digit alone", Area::Info, 0x13, Chars('7', 0)},
        {"version", Area::Info, 0x14, Chars('1', '0')},
        {"version", Area::Info, 0x15, Chars('0', '0')},
        {"nothing after the version", Area::Info, 0x16, Chars(0, 0)},
    };
    const CameraModel model;
    for (const RegCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(model.Get(c.area, c.addr), c.bytes);
    }
}

TEST(CameraModelIdentity, TextsArePackedLowByteFirstAndZeroPadded) {
    CameraModel model;
    // Sixteen characters fill the vendor registers 0x00 to 0x07, two per register, so 'O' and 'P'
    // land in 0x07.
    model.SetVendor("ABCDEFGHIJKLMNOP");
    EXPECT_EQ(model.Get(Area::Info, 0x07), Chars('O', 'P'));
    model.SetVendor("XYZ");
    EXPECT_EQ(model.Get(Area::Info, 0x00), Chars('X', 'Y'));
    EXPECT_EQ(model.Get(Area::Info, 0x01), Chars('Z', 0));
    // A shorter text must also zero the registers the longer one used, not just overwrite its own.
    EXPECT_EQ(model.Get(Area::Info, 0x02), Chars(0, 0)) << "old text must be cleared";
    EXPECT_EQ(model.Get(Area::Info, 0x08), Chars('Z', 'R')) << "model name untouched";

    model.SetSerial("12X34567");
    EXPECT_EQ(model.Get(Area::Info, 0x11), Chars('X', '3'));
    EXPECT_EQ(model.Get(Area::Info, 0x13), Chars('6', '7'));

    // Each short text ends in a half-filled register: "M-1" puts '1' in 0x09, the seven-digit
    // serial puts '1' in 0x13, and "2.1" puts '1' in 0x15.
    model.SetIdentity({"V", "M-1", "7654321", "2.1"});
    EXPECT_EQ(model.Get(Area::Info, 0x00), Chars('V', 0));
    EXPECT_EQ(model.Get(Area::Info, 0x09), Chars('1', 0));
    EXPECT_EQ(model.Get(Area::Info, 0x13), Chars('1', 0));
    EXPECT_EQ(model.Get(Area::Info, 0x15), Chars('1', 0));
}

TEST(CameraModelIdentity, TextsThatDoNotFitAreRefusedWithoutChange) {
    struct Case {
        const char* what;
        std::function<void(CameraModel&)> set;
    };
    // Sixteen is the longest vendor or model text that fits, so seventeen is refused.
    const std::string seventeen(17, 'A');
    const Case cases[] = {
        {"serial of 6", [](CameraModel& m) { m.SetSerial("123456"); }},
        {"serial of 9", [](CameraModel& m) { m.SetSerial("123456789"); }},
        {"vendor of 17", [&](CameraModel& m) { m.SetVendor(seventeen); }},
        {"model of 17", [&](CameraModel& m) { m.SetModelName(seventeen); }},
        {"version of 5", [](CameraModel& m) { m.SetVersion("12345"); }},
        {"identity with a bad serial",
         [](CameraModel& m) {
             // Only the serial "1" is too short, yet the vendor and model "NEW" must not be
             // applied either, so the identity is refused as a whole.
             m.SetIdentity({"NEW", "NEW", "1", "1"});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CameraModel model;
        // The snapshot is taken from a fresh model in each pass, so every case is checked against
        // the shipped contents.
        const auto before = Dump(model);
        EXPECT_THROW(c.set(model), std::invalid_argument);
        EXPECT_EQ(Dump(model), before);
    }
}

TEST(CameraModelExecute, WriteThenReadReturnsTheBytesInEveryAreaAndMode) {
    CameraModel model;
    for (Area area : kAllAreas) {
        // The Area value is the code carried in the command's third byte; with 0x80 added, the
        // command becomes a read.
        const auto code = static_cast<std::uint8_t>(area);
        SCOPED_TRACE(code);
        // A write gives no answer; only a read returns bytes.
        EXPECT_FALSE(model.Execute({0x00, 0xFF, code, 0x7F, 0x12, 0x34, 0x56}).has_value());
        EXPECT_EQ(model.Get(area, 0x7F), (RegBytes{0x12, 0x34, 0x56}));
        // EEPROM mode and another fixed byte read the same register.
        const auto read =
            model.Execute({0x01, 0x00, static_cast<std::uint8_t>(code | 0x80), 0x7F, 0, 0, 0});
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, (RegBytes{0x12, 0x34, 0x56}));
    }
}

TEST(CameraModelExecute, UnknownAreaCodesChangeNothingAndAnswerNothing) {
    // The codes 0x50, 0x02, 0x82 and 0x00 match no area, whether read or written, and none of them
    // may touch any register.
    const Command cases[] = {
        {0x58, 0xEB, 0x50, 0x38, 0x0F, 0x20, 0x74}, // service frame text 58EB50380F2074
        {0x00, 0xFF, 0x02, 0x17, 0x11, 0x11, 0x11},
        {0x00, 0xFF, 0x82, 0x17, 0x00, 0x00, 0x00},
        {0x01, 0xFF, 0x00, 0x17, 0x22, 0x22, 0x22},
    };
    CameraModel model;
    const auto before = Dump(model);
    for (const Command& c : cases) {
        SCOPED_TRACE(static_cast<int>(c[2]));
        EXPECT_FALSE(model.Execute(c).has_value());
    }
    EXPECT_EQ(Dump(model), before);
}

class CameraModelFactorySet : public ::testing::TestWithParam<int> {};

TEST_P(CameraModelFactorySet, ReadsOneForThePollsThenResetsAllButInfo) {
    const int polls = GetParam();
    // The second constructor argument is the number of reads of Common 0x45 that answer 1 before
    // the factory set completes.
    CameraModel model({}, polls);
    const Command readFactory{0x01, 0xFF, 0x81, 0x45, 0, 0, 0};
    const RegBytes changed{0xAA, 0xBB, 0xCC};
    const RegCase touched[] = {
        {"Common", Area::Common, 0x17, {0x80, 0, 0}},
        {"TG", Area::TG, 0x05, {0, 0, 0}},
        {"CMOS", Area::CMOS, 0x80, {0, 0, 0}},
    };
    for (const RegCase& r : touched) {
        model.Set(r.area, r.addr, changed);
    }
    model.Set(Area::Info, 0x00, changed);

    // Writing 1 to Common 0x45 (area code 0x01) starts the factory set.
    EXPECT_FALSE(model.Execute({0x01, 0xFF, 0x01, 0x45, 0x01, 0x00, 0x00}).has_value());
    for (int i = 0; i < polls; ++i) {
        SCOPED_TRACE("poll " + std::to_string(i));
        // Reads of other registers must not count toward the polls, so the reset must still be
        // pending here.
        EXPECT_EQ(model.Execute(readFactory), (RegBytes{1, 0, 0}));
        // Reads of other registers are not polls.
        EXPECT_EQ(model.Execute({0x01, 0xFF, 0x81, 0x17, 0, 0, 0}), changed) << "reset too early";
    }
    // The first read after the polls answers 0 and puts Common, TG and CMOS back to their shipped
    // values; with 0 polls, this is the first read.
    EXPECT_EQ(model.Execute(readFactory), (RegBytes{0, 0, 0}));
    for (const RegCase& r : touched) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(model.Get(r.area, r.addr), r.bytes);
    }
    EXPECT_EQ(model.Get(Area::Info, 0x00), changed) << "identity data must survive";

    // The factory set is over: later polls neither answer 1 nor reset again.
    model.Set(Area::Common, 0x17, changed);
    // Once it has finished, a factory set does not repeat, so later polls answer 0 and leave the
    // changed register alone.
    EXPECT_EQ(model.Execute(readFactory), (RegBytes{0, 0, 0}));
    EXPECT_EQ(model.Get(Area::Common, 0x17), changed);
}

INSTANTIATE_TEST_SUITE_P(Polls, CameraModelFactorySet, ::testing::Values(0, 1, 3));

TEST(CameraModelFactorySetDefault, ThreePollsAndOnlyValueOneStartsIt) {
    CameraModel model;
    const Command readFactory{0x01, 0xFF, 0x81, 0x45, 0, 0, 0};
    model.Set(Area::TG, 0x01, {9, 9, 9});
    // Writing 0 to 0x45 must start nothing: the next read answers 0 and the TG register keeps its
    // 9s.
    model.Execute({0x01, 0xFF, 0x01, 0x45, 0x00, 0x00, 0x00});
    EXPECT_EQ(model.Execute(readFactory), (RegBytes{0, 0, 0}));
    EXPECT_EQ(model.Get(Area::TG, 0x01), (RegBytes{9, 9, 9})) << "writing 0 must not reset";

    // This write uses a first byte of 0x00 and still starts the factory set, which then answers 1
    // for the three default polls.
    model.Execute({0x00, 0xFF, 0x01, 0x45, 0x01, 0x00, 0x00});
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(model.Execute(readFactory), (RegBytes{1, 0, 0}));
    }
    EXPECT_EQ(model.Execute(readFactory), (RegBytes{0, 0, 0}));
    EXPECT_EQ(model.Get(Area::TG, 0x01), (RegBytes{0, 0, 0}));
}

TEST(CameraModelStuck, WritesAreTakenButTheValueStaysUntilAFactorySet) {
    // With zero polls, the factory set at 955 has already reset the registers by 956, without any
    // read of 0x45.
    CameraModel model(zrsim::Identity{}, 0);
    model.SetStuck(Area::Common, 0x17);
    EXPECT_FALSE(model.Execute({0x01, 0xFF, 0x01, 0x17, 0x05, 0, 0}).has_value());
    EXPECT_EQ(model.Get(Area::Common, 0x17), (RegBytes{128, 0, 0}));
    // Only that register: its neighbour and the same address elsewhere take writes.
    model.Execute({0x01, 0xFF, 0x01, 0x14, 0x00, 0, 0});
    // Area code 0x10 addresses Info, as the check at 952 shows.
    model.Execute({0x01, 0xFF, 0x10, 0x17, 0x05, 0, 0});
    EXPECT_EQ(model.Get(Area::Common, 0x14), (RegBytes{0, 0, 0}));
    EXPECT_EQ(model.Get(Area::Info, 0x17), (RegBytes{5, 0, 0}));
    // A stuck register set directly, then a factory set, comes back as shipped.
    model.Set(Area::Common, 0x17, {9, 0, 0});
    model.Execute({0x01, 0xFF, 0x01, 0x45, 0x01, 0, 0});
    EXPECT_EQ(model.Get(Area::Common, 0x17), (RegBytes{128, 0, 0}));
    model.SetStuck(Area::Common, 0x17, false);
    model.Execute({0x01, 0xFF, 0x01, 0x17, 0x05, 0, 0});
    EXPECT_EQ(model.Get(Area::Common, 0x17), (RegBytes{5, 0, 0}));
}

// Byte order depends on the area: Common keeps one- or two-byte values high byte first, while Info
// and TG store low byte first, so TG 0x123456 becomes 0x56, 0x34, 0x12; Value must give back the
// number that was set.
TEST(CameraModelValues, ValuesSitInTheirRegistersAsOnTheWire) {
    const struct {
        Area area;
        std::uint8_t addr;
        std::int32_t value;
        RegBytes bytes;
    } cases[] = {
        {Area::Common, 0x17, 200, {200, 0, 0}},        // one byte
        {Area::Common, 0x11, 0x1234, {0x12, 0x34, 0}}, // two bytes, high first
        {Area::Common, 0x60, 0x3B71, {0x3B, 0x71, 0}},
        {Area::Info, 0x03, 0x1234, {0x34, 0x12, 0}}, // low byte first
        {Area::TG, 0x10, 0x123456, {0x56, 0x34, 0x12}},
    };
    CameraModel model;
    for (const auto& c : cases) {
        model.SetValue(c.area, c.addr, c.value);
        EXPECT_EQ(model.Get(c.area, c.addr), c.bytes) << c.value;
        EXPECT_EQ(model.Value(c.area, c.addr), c.value);
    }
}
