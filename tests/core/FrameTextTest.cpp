// The frame protocol without a wire: command texts, the byte-order rule, the checksum,
// hexadecimal decoding and the reply check.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CameraComm.h"
#include "PtyPeer.h"

namespace {

// Builds one command through CCameraComm::BuildCommand and checks its contract: the text goes into
// the caller's buffer, the same pointer comes back, and the result is exactly 14 characters
// followed by a terminator.
std::string Build(int mode, int fixed, int area, int address, int min, int max, int value) {
    char buffer[28];
    // With 'x' in every byte first, a missing terminator lets strlen run past 14, so the length
    // check catches it rather than passing on leftover stack bytes.
    std::memset(buffer, 'x', sizeof buffer);
    char* r = CCameraComm::BuildCommand(buffer, mode, fixed, area, address, min, max, value);
    EXPECT_EQ(r, buffer);
    EXPECT_EQ(std::strlen(buffer), 14u);
    return buffer;
}

// The camera's documented example frames.
TEST(FrameText, WorkedExamples) {
    EXPECT_EQ(Build(0x01, 0xFF, 0x01, 0x0B, 0, 6, 3), "01FF010B030000");
    // 2044 is 0x07FC with a two-byte range. OrderBytes swaps it to 0xFC07, and writing that least
    // significant byte first gives 07 FC 00, so a Common value reads most significant byte first
    // in the text.
    EXPECT_EQ(Build(0x01, 0xFF, 0x01, 0x11, 0, 65535, 2044), "01FF011107FC00");
    // Area 0x10 is not Common, so 4660 = 0x1234 is not swapped and goes out low byte first: 34 12
    // 00.
    EXPECT_EQ(Build(0x01, 0xFF, 0x10, 0x00, 0, 65535, 4660), "01FF1000341200");
    // A maximum of 65536 needs three bytes. 74565 = 0x012345 becomes 0x452301 and is written 01 23
    // 45.
    EXPECT_EQ(Build(0x01, 0xFF, 0x01, 0x08, 0, 65536, 74565), "01FF0108012345");
    EXPECT_EQ(Build(0x01, 0xFF, 0x81, 0x0B, 0, 6, 0), "01FF810B000000");
    EXPECT_EQ(Build(0x01, 0xFF, 0x01, 0x17, 0, 255, 128), "01FF0117800000");
}

TEST(FrameText, OnlyTheLowEightBitsOfTheLeadingFields) {
    // Mode 0x100 keeps 00, fixed 0x1FF keeps FF, area 0x301 keeps 01 and address 0x40F keeps 0F.
    EXPECT_EQ(Build(0x100, 0x1FF, 0x301, 0x40F, 0, 1, 1), "00FF010F010000");
}

TEST(FrameText, ValueZeroIsSixZerosInEveryArea) {
    for (int area : {0x01, 0x03, 0x04, 0x10, 0x81, 0x83, 0x84, 0x90}) {
        SCOPED_TRACE(area);
        // Each area is tried with a narrow and with a three-byte range, so zero must come out as
        // six zeros whatever width or byte order applies.
        EXPECT_EQ(Build(0x00, 0xFF, area, 0x20, 1, 1024, 0).substr(8), "000000");
        EXPECT_EQ(Build(0x00, 0xFF, area, 0x20, 0, 0x10000, 0).substr(8), "000000");
    }
}

TEST(FrameText, OtherAreasTravelLeastSignificantByteFirst) {
    EXPECT_EQ(Build(0x00, 0xFF, 0x03, 0x01, 0, 65535, 0x1234).substr(8), "341200");
    EXPECT_EQ(Build(0x00, 0xFF, 0x04, 0x01, 0, 0xFFFFFF, 0x123456).substr(8), "563412");
    EXPECT_EQ(Build(0x00, 0xFF, 0x90, 0x01, 0, 65535, 0x1234).substr(8), "341200");
}

TEST(FrameText, NegativeValuesAreDividedTowardZero) {
    // -1 in a 1-byte Common row: h = -1; low byte FF, then -1/256 = 0.
    EXPECT_EQ(Build(0x01, 0xFF, 0x01, 0x04, 0, 4, -1).substr(8), "FF0000");
}

// The width comes from the larger end of the range: up to 255 is one byte, up to 65535 two bytes,
// beyond that three. Areas 0x01 and 0x81 both count as Common.
TEST(OrderBytes, CommonAreaWidthFromTheRange) {
    // 1 byte: unchanged.
    EXPECT_EQ(CCameraComm::OrderBytes(0x01, 0, 255, 0x123456), 0x123456);
    EXPECT_EQ(CCameraComm::OrderBytes(0x81, 0, 6, 259), 259);
    // 2 bytes: swapped, bits 16-31 dropped.
    EXPECT_EQ(CCameraComm::OrderBytes(0x01, 0, 65535, 0x07FC), 0xFC07);
    EXPECT_EQ(CCameraComm::OrderBytes(0x81, 1, 1024, 0x12345678), 0x7856);
    EXPECT_EQ(CCameraComm::OrderBytes(0x01, 0x100, 0, 0x0102), 0x0201); // the minimum decides too
    // 3 bytes: bytes 0 and 2 exchanged, bits 24-31 dropped.
    EXPECT_EQ(CCameraComm::OrderBytes(0x01, 0, 65536, 0x012345), 0x452301);
    EXPECT_EQ(CCameraComm::OrderBytes(0x81, 0x10000, 0, 0x7F012345), 0x452301);
}

TEST(OrderBytes, OnlyTheCommonArea) {
    // Every other area passes the value through untouched, even with a two-byte range.
    for (int area : {0x03, 0x04, 0x10, 0x83, 0x84, 0x90, 0x00, 0x02, 0x80}) {
        SCOPED_TRACE(area);
        EXPECT_EQ(CCameraComm::OrderBytes(area, 0, 65535, 0x07FC), 0x07FC);
    }
    // The area is taken as a byte.
    EXPECT_EQ(CCameraComm::OrderBytes(0x101, 0, 65535, 0x07FC), 0xFC07);
    // 0x181 reduces to 0x81 in the same way, so it is swapped like the Common area.
    EXPECT_EQ(CCameraComm::OrderBytes(0x181, 0, 65535, 0x07FC), 0xFC07);
}

// Swapping two bytes, or exchanging bytes 0 and 2, undoes itself, so applying it twice at one
// width returns any value that fits that width.
TEST(OrderBytes, IsItsOwnInverseForTheDecidedWidth) {
    for (int v : {0, 1, 0x7FF, 0x1234, 0xFFFF}) {
        EXPECT_EQ(
            CCameraComm::OrderBytes(0x01, 0, 65535, CCameraComm::OrderBytes(0x81, 0, 65535, v)), v);
    }
    for (int v : {0, 1, 0x12345, 0xFFFFFF}) {
        EXPECT_EQ(
            CCameraComm::OrderBytes(0x01, 0, 65536, CCameraComm::OrderBytes(0x01, 0, 65536, v)), v);
    }
}

int Sum(const zrtest::Bytes& b) {
    return CCameraComm::CheckSum(b.data(), static_cast<int>(b.size()));
}

TEST(CheckSum, WorkedExamples) {
    using zrtest::Concat;
    using zrtest::ToBytes;
    auto body = [](const char* text) {
        return Concat({{zrtest::kSTX}, ToBytes(text), {zrtest::kETX}});
    };
    EXPECT_EQ(Sum(body("01FF010B030000")), 0x17);
    EXPECT_EQ(Sum(body("01FF810B000000")), 0x12);
    EXPECT_EQ(Sum(body("01FF0117800000")), 0x1C);
    EXPECT_EQ(Sum(body("01FF8117000000")), 0x1C);
    EXPECT_EQ(Sum(body("800000")), 0xD2);
    EXPECT_EQ(Sum(body("07FC00")), 0xAA);
    // Only STX (0x02) and ETX (0x03) are summed: 0x05, and 0xFF ^ 0x05 = 0xFA.
    EXPECT_EQ(Sum(body("")), 0xFA);
    EXPECT_EQ(CCameraComm::CheckSum(nullptr, 0), 0xFF);
    const uint8_t high[] = {0xFF, 0xFF, 0x02}; // unsigned bytes, sum taken modulo 256
    EXPECT_EQ(CCameraComm::CheckSum(high, 3), 0xFF ^ ((0xFF + 0xFF + 0x02) & 0xFF));
}

TEST(HexToInt, Digits) {
    // HexToInt reads exactly the number of characters it is given, in either case.
    EXPECT_EQ(CCameraComm::HexToInt("1C", 2), 0x1C);
    EXPECT_EQ(CCameraComm::HexToInt("1c", 2), 0x1C);
    EXPECT_EQ(CCameraComm::HexToInt("ff", 2), 0xFF);
    EXPECT_EQ(CCameraComm::HexToInt("07FC00", 6), 0x07FC00);
    // Only the first two characters count, giving 0x12.
    EXPECT_EQ(CCameraComm::HexToInt("12345", 2), 0x12);
    EXPECT_EQ(CCameraComm::HexToInt("", 0), 0);
}

// Each test gets a fresh CCameraComm, so a GetStatus check sees only that test's replies.
class ReplyCheck : public ::testing::Test {
protected:
    // Returns 0 for a good reply, otherwise the negative of the status that GetStatus then
    // reports.
    int Check(const zrtest::Bytes& b) {
        return comm.CheckReply(b.data(), static_cast<int>(b.size()));
    }
    CCameraComm comm;
};

TEST_F(ReplyCheck, ValidReply) {
    // A reply frame is ten bytes: STX, six data characters, ETX and two checksum characters.
    EXPECT_EQ(Check(zrtest::FrameOf("800000")), 0);
    EXPECT_EQ(Check(zrtest::FrameOf("07FC00")), 0);
    EXPECT_EQ(comm.GetStatus(), 0);
}

TEST_F(ReplyCheck, LowerCaseChecksumAccepted) {
    // The checksum 0xAA written in lower case puts 'a' at index 8, the first checksum character.
    zrtest::Bytes r = zrtest::FrameOf("07FC00", true);
    EXPECT_EQ(r[8], 'a');
    EXPECT_EQ(Check(r), 0);
}

TEST_F(ReplyCheck, DataCharactersAreNotExamined) {
    // Only the frame and its checksum are checked, so nonsense data passes as long as the sum
    // matches.
    EXPECT_EQ(Check(zrtest::FrameOf("ZZ??..")), 0);
}

TEST_F(ReplyCheck, WrongLength) {
    zrtest::Bytes r = zrtest::FrameOf("800000");
    r.pop_back();
    // Both nine and eleven bytes fail on length before anything else is looked at.
    EXPECT_EQ(Check(r), -21);
    EXPECT_EQ(Check(zrtest::FrameOf("8000000")), -21);
    EXPECT_EQ(comm.GetStatus(), 21);
}

TEST_F(ReplyCheck, NoStx) {
    zrtest::Bytes r = zrtest::FrameOf("800000");
    r[0] = '0';
    EXPECT_EQ(Check(r), -22);
}

TEST_F(ReplyCheck, NoEtx) {
    zrtest::Bytes r = zrtest::FrameOf("800000");
    // Index 7 is where ETX belongs.
    r[7] = '0';
    EXPECT_EQ(Check(r), -23);
    r[0] = 0; // the first failing test decides
    EXPECT_EQ(Check(r), -22);
}

TEST_F(ReplyCheck, ChecksumCharactersNotHex) {
    zrtest::Bytes r = zrtest::FrameOf("800000");
    r[8] = 'G';
    // Indexes 8 and 9 hold the checksum characters.
    EXPECT_EQ(Check(r), -24);
    r = zrtest::FrameOf("800000");
    r[9] = ' ';
    EXPECT_EQ(Check(r), -24);
}

TEST_F(ReplyCheck, ChecksumMismatch) {
    // The checks run in the order length, STX, ETX, hex digits, sum, so -25 is reached only by a
    // well-formed frame whose sum differs.
    EXPECT_EQ(Check(zrtest::BadSumFrameOf("800000")), -25);
    EXPECT_EQ(comm.GetStatus(), 25);
}

} // namespace
