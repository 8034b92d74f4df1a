// Decoding of the identification texts from the kept values.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "CameraIdentity.h"
#include "CameraInfo.h"
#include "CameraParams.h"

namespace {

// Builds a 16-bit register value with the low character in bits 0-7 and the high one in bits 8-15;
// the unsigned char casts keep bytes above 0x7F from sign-extending into the upper bits, so
// Pair('A', 'B') is 0x41 | 0x4200 = 0x4241.
int Pair(char low, char high) {
    return static_cast<unsigned char>(low) | (static_cast<unsigned char>(high) << 8);
}

// Packs a text two characters per register, first in the low byte.
void PutText(CCameraParams& p, int first, int regs, const std::string& text) {
    for (int r = 0; r < regs; ++r) {
        // Positions past the end of the text read as zero, so a short text leaves its trailing
        // registers zero; "ZR-VT300DLC" has 11 characters, so in 8 registers register 5 gets 'C'
        // and a zero, and registers 6 and 7 are all zero.
        auto at = [&](std::size_t k) { return k < text.size() ? text[k] : '\0'; };
        p.SetValue(first + r, Pair(at(2 * r), at(2 * r + 1)), false);
    }
}

// 0x4241 gives 'A' then 'B', and 0x0043 gives 'C' with a zero high byte, which ends the name, so
// register 21 is never appended.
TEST(CameraInfo, VendorStopsAfterAZeroHighByte) {
    CCameraParams p;
    p.SetValue(19, 0x4241, false);
    p.SetValue(20, 0x0043, false);
    p.SetValue(21, Pair('X', 'Y'), false); // after the end: not read
    EXPECT_EQ(zr::DecodeCameraInfo(p).vendor, "ABC");
}

// A zero low byte ends the name before its high byte is looked at, so the 'A' in the high byte of
// register 19 and all of register 20 are dropped.
TEST(CameraInfo, ZeroLowByteGivesAnEmptyName) {
    CCameraParams p;
    p.SetValue(19, 0x4100, false);
    p.SetValue(20, Pair('B', 'C'), false);
    EXPECT_EQ(zr::DecodeCameraInfo(p).vendor, "");
    // Register 27 begins the model, so a zero there empties it the same way.
    p.SetValue(27, 0, false);
    EXPECT_EQ(zr::DecodeCameraInfo(p).model, "");
}

// Sixteen characters fill all eight registers with no zero byte, so each name ends only when its
// registers run out.
TEST(CameraInfo, SixteenCharacterNames) {
    CCameraParams p;
    PutText(p, 19, 8, "ABCDEFGHIJKLMNOP");
    PutText(p, 27, 8, "ZR-VT300DLC-1234");
    zr::CameraInfo info = zr::DecodeCameraInfo(p);
    EXPECT_EQ(info.vendor, "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(info.model, "ZR-VT300DLC-1234");
}

TEST(CameraInfo, ModelName) {
    CCameraParams p;
    PutText(p, 27, 8, "ZR-VT300DLC");
    EXPECT_EQ(zr::DecodeCameraInfo(p).model, "ZR-VT300DLC");
}

// AppendNameRegister returns whether the next register should be read: false once either byte is
// zero, after appending any low byte that came before that zero.
TEST(CameraInfo, NameRegisterRule) {
    std::string s;
    EXPECT_TRUE(zr::AppendNameRegister(s, Pair('A', 'B')));
    EXPECT_FALSE(zr::AppendNameRegister(s, Pair('C', '\0')));
    EXPECT_EQ(s, "ABC");
    EXPECT_FALSE(zr::AppendNameRegister(s, Pair('\0', 'D')));
    EXPECT_EQ(s, "ABC");
    // Only 16 bits count.
    EXPECT_TRUE(zr::AppendNameRegister(s, 0x7F004544));
    EXPECT_EQ(s, "ABCDE");
}

// Registers 35 to 38 hold the serial; with seven characters the high byte of register 38 is zero,
// which leaves serialDigits at 0.
TEST(CameraInfo, SevenDigitSerial) {
    CCameraParams p;
    PutText(p, 35, 4, "1234567");
    zr::CameraInfo info = zr::DecodeCameraInfo(p);
    EXPECT_EQ(info.serial, "1234567");
    EXPECT_EQ(info.serialDigits, 0);
}

// Register 38 holds '6' and '7' here, and the digit '7' in its high byte makes the serial eight
// characters long with serialDigits 1; the 'X' earlier plays no part in that choice.
TEST(CameraInfo, EightDigitSerial) {
    CCameraParams p;
    PutText(p, 35, 4, "12X34567");
    zr::CameraInfo info = zr::DecodeCameraInfo(p);
    EXPECT_EQ(info.serial, "12X34567");
    EXPECT_EQ(info.serialDigits, 1);
}

// The high byte 'A' of register 38 is not a digit, so it is left out and the serial stays at seven
// characters; IsEightDigitSerial takes the high byte only from '0' to '9', and '/' and ':' sit
// just below and above that range.
TEST(CameraInfo, LastSerialHighByteOnlyWhenADigit) {
    CCameraParams p;
    PutText(p, 35, 3, "123456");
    p.SetValue(38, Pair('7', 'A'), false);
    zr::CameraInfo info = zr::DecodeCameraInfo(p);
    EXPECT_EQ(info.serial, "1234567");
    EXPECT_EQ(info.serialDigits, 0);
    EXPECT_TRUE(zr::IsEightDigitSerial(Pair('7', '9')));
    EXPECT_TRUE(zr::IsEightDigitSerial(Pair('7', '0')));
    EXPECT_FALSE(zr::IsEightDigitSerial(Pair('7', '\0')));
    EXPECT_FALSE(zr::IsEightDigitSerial(Pair('7', '/')));
    EXPECT_FALSE(zr::IsEightDigitSerial(Pair('7', ':')));
}

TEST(CameraInfo, SerialRegistersHaveNoStopTest) {
    // Each register is a piece of its own: a zero ends only that piece.
    CCameraParams p;
    p.SetValue(35, Pair('\0', '2'), false);
    p.SetValue(36, Pair('3', '\0'), false);
    p.SetValue(37, Pair('5', '6'), false);
    p.SetValue(38, Pair('7', '8'), false);
    // Register 35 gives nothing because its zero low byte ends its piece, register 36 gives '3',
    // and registers 37 and 38 give "56" and "78", which makes "35678".
    EXPECT_EQ(zr::DecodeCameraInfo(p).serial, "35678");
}

// Registers 39 and 40 hold the version: "1000" packs as '1','0' and '0','0', and each character
// becomes its own dotted piece.
TEST(CameraInfo, Version) {
    CCameraParams p;
    PutText(p, 39, 2, "1000");
    EXPECT_EQ(zr::DecodeCameraInfo(p).version, "1.0.0.0");
    PutText(p, 39, 2, "2A");
    EXPECT_EQ(zr::DecodeCameraInfo(p).version, "2.A."); // a zero ends the piece where it stands
    // With both version registers now zero, the version is empty.
    p.SetValue(39, 0, false);
    EXPECT_EQ(zr::DecodeCameraInfo(p).version, "");
}

// A fresh parameter set decodes to four empty texts and serialDigits 0.
TEST(CameraInfo, DefaultsDecodeToEmptyTexts) {
    CCameraParams p;
    zr::CameraInfo info = zr::DecodeCameraInfo(p);
    EXPECT_EQ(info.vendor, "");
    EXPECT_EQ(info.model, "");
    EXPECT_EQ(info.serial, "");
    EXPECT_EQ(info.version, "");
    EXPECT_EQ(info.serialDigits, 0);
}

// DecodeCameraInfo copies bytes above 0x7F as they are; turning them into readable characters is
// left to IdentityOf below.
TEST(CameraInfo, KatakanaBytesPassUnchanged) {
    CCameraParams p;
    p.SetValue(19, Pair('\xB1', '\xB2'), false);
    p.SetValue(20, 0, false);
    EXPECT_EQ(zr::DecodeCameraInfo(p).vendor, "\xB1\xB2");
}

// The identity as people read it: every text through the display decoder.
TEST(CameraIdentity, TextsAreShownAsTheCameraMeansThem) {
    CCameraParams p;
    // IdentityOf decodes for display: the test expects 0xBA, 0xD3 and 0xDD to become U+FF7A,
    // U+FF93 and U+FF9D, while the control byte 0x01 and the byte 0xE0 each become U+FFFD; the
    // version still gets its dots, and serial and serialDigits match DecodeCameraInfo.
    PutText(p, PI_VENDOR_FIRST, 8, "\xBA\xD3\xDD");
    PutText(p, PI_MODEL_FIRST, 8, "ZR\x01VT");
    PutText(p, PI_SERIAL_FIRST, 4, "12X34567");
    PutText(p, PI_VERSION_FIRST, 2,
            "1\xE0"
            "23");
    const zr::CameraIdentity identity = zr::IdentityOf(p);
    EXPECT_EQ(identity.vendor, "\uFF7A\uFF93\uFF9D");
    EXPECT_EQ(identity.model, "ZR\uFFFDVT");
    EXPECT_EQ(identity.serial, "12X34567");
    EXPECT_EQ(identity.version, "1.\uFFFD.2.3");
    EXPECT_EQ(identity.serialDigits, 1);
    // Fields gives the four texts as name and text pairs in this order; serialDigits is not among
    // them.
    const std::vector<std::pair<std::string, std::string>> fields{{"vendor", identity.vendor},
                                                                  {"model", identity.model},
                                                                  {"serial", identity.serial},
                                                                  {"version", identity.version}};
    EXPECT_EQ(identity.Fields(), fields);
}

// Rows 19..40 are read in order; the first failure ends the reading.
TEST(CameraIdentity, ReadingStopsAtTheFirstFailure) {
    // -1 lets every row succeed; the others fail the first row, a middle row and the last row, and
    // no row is asked for after one returns -5.
    for (const int failing : {-1, int(PI_INFO_FIRST), 30, int(PI_INFO_LAST)}) {
        CCameraParams camera;
        std::vector<int> rows;
        const zr::IdentityReading reading = zr::ReadCameraIdentity(camera, [&](int row) {
            rows.push_back(row);
            if (row == failing)
                return -5;
            // Each successful read stores its row; only the model's first register gets 'Z' and
            // 'R', so a full reading decodes the model as "ZR".
            camera.SetValue(row, row == PI_MODEL_FIRST ? Pair('Z', 'R') : 0, false);
            return 1;
        });
        // The last row asked for is the failing one, or PI_INFO_LAST when none fails; failing at
        // 30 asks rows 19 to 30, twelve calls.
        const int last = failing < 0 ? PI_INFO_LAST : failing;
        EXPECT_EQ(rows.size(), static_cast<std::size_t>(last - PI_INFO_FIRST + 1)) << failing;
        EXPECT_EQ(rows.front(), PI_INFO_FIRST);
        EXPECT_EQ(rows.back(), last);
        EXPECT_EQ(reading.Ok(), failing < 0) << failing;
        EXPECT_EQ(reading.result, failing < 0 ? 0 : -5) << failing;
        EXPECT_EQ(reading.failedRow, failing) << failing;
        // Row 30 comes after the model's first row, yet the model stays empty: the identity is
        // filled only when every row was read, and failedRow is -1 in that case.
        EXPECT_EQ(reading.identity.model, failing < 0 ? "ZR" : "") << failing;
    }
}

} // namespace
