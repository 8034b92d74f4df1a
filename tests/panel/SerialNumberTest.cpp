// The serial number: up-down stepping, the checks, the register values and
// the write procedure with its messages.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "ParamTable.h"
#include "SerialNumber.h"

namespace {

using zr::kEightDigits;
using zr::kSevenDigits;

struct StepCase {
    // Text before the step; it need not be a valid serial number.
    const char* text;
    // kSevenDigits or kEightDigits. With eight, the first three characters are kept and only the
    // last five digits step.
    int digits;
    // true steps up by one, false steps down by one.
    bool up;
    const char* result;
};

class SerialStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(SerialStep, StepsAndWraps) {
    const StepCase& c = GetParam();
    // The result is always zero-padded to the digit count, so 42abc reads as 42 and becomes
    // 0000043.
    EXPECT_EQ(zr::StepSerialNumber(c.text, c.digits, c.up), c.result);
}

// Both ends wrap to all zeros: 9999999 up and 0000000 down each give 0000000, 12X00000 down stays
// 12X00000, and a 20-digit number stepped down also gives 0000000.
INSTANTIATE_TEST_SUITE_P(
    SerialNumber, SerialStep,
    ::testing::Values(
        StepCase{"1234567", kSevenDigits, true, "1234568"},
        StepCase{"0000010", kSevenDigits, false, "0000009"},
        StepCase{"0000000", kSevenDigits, false, "0000000"}, // below zero wraps to zeros
        StepCase{"9999999", kSevenDigits, true, "0000000"},  // past the top wraps to zeros
        StepCase{"", kSevenDigits, true, "0000001"},         // no number reads as 0
        StepCase{"42abc", kSevenDigits, true, "0000043"},    // the number at the start
        StepCase{"99999999999999999999", kSevenDigits, false, "0000000"},
        StepCase{"12X34567", kEightDigits, true, "12X34568"},
        StepCase{"12X99999", kEightDigits, true, "12X00000"},
        StepCase{"12X00000", kEightDigits, false, "12X00000"}));

struct CheckCase {
    const char* text;
    int digits;
    // The check result the text must produce.
    zr::SerialCheck result;
};

class SerialCheckTable : public ::testing::TestWithParam<CheckCase> {};

TEST_P(SerialCheckTable, Check) {
    const CheckCase& c = GetParam();
    // Streaming c.text puts the failing text in the report, since these cases have no names.
    EXPECT_EQ(zr::CheckSerialNumber(c.text, c.digits), c.result) << c.text;
}

// Seven digits must all be decimal. Eight digits may carry X or Z as the third character, but not
// A, a lowercase x, or a letter anywhere else. A text one character too long or too short gives
// WrongLength.
INSTANTIATE_TEST_SUITE_P(
    SerialNumber, SerialCheckTable,
    ::testing::Values(CheckCase{"1234567", kSevenDigits, zr::SerialCheck::Ok},
                      CheckCase{"12X4567", kSevenDigits, zr::SerialCheck::NotDecimal},
                      CheckCase{"123456a", kSevenDigits, zr::SerialCheck::NotDecimal},
                      CheckCase{"12345678", kSevenDigits, zr::SerialCheck::WrongLength},
                      CheckCase{"12X34567", kEightDigits, zr::SerialCheck::Ok},
                      CheckCase{"12Z34567", kEightDigits, zr::SerialCheck::Ok},
                      CheckCase{"1X234567", kEightDigits, zr::SerialCheck::NotDecimal},
                      CheckCase{"12A34567", kEightDigits, zr::SerialCheck::NotDecimal},
                      CheckCase{"12x34567", kEightDigits, zr::SerialCheck::NotDecimal},
                      CheckCase{"1234567", kEightDigits, zr::SerialCheck::WrongLength}));

// The write procedure over recorded steps.
struct SerialWriteRecorder {
    std::string text;
    // -1 matches no parameter, so by default every write returns 1; a write to this parameter
    // returns -3.
    int failingParam = -1; // this parameter's write fails
    std::vector<std::string> calls;
    // Every message shown to the user, with its text and caption.
    std::vector<zr::UserMessage> messages;

    zr::SerialWriteResult Write(int digits) {
        // The four steps in order: write a parameter (recorded, returning 1 or -3), read the typed
        // text, show a message, and write the log, recorded as "log".
        zr::SerialWriteSteps steps{
            [this](int param, int value) {
                calls.push_back(std::to_string(param) + "=" + std::to_string(value));
                return param == failingParam ? -3 : 1;
            },
            [this] { return text; },
            [this](const zr::UserMessage& m) { messages.push_back(m); },
            [this] { calls.push_back("log"); },
        };
        return zr::WriteSerialNumber(steps, digits);
    }
};

// Formats a write exactly as the recorder does, so the expected lists compare as plain strings.
std::string Sent(int param, int value) {
    return std::to_string(param) + "=" + std::to_string(value);
}

TEST(WriteSerialNumber, SevenDigitsGoOutAsFourWordsThenTheLog) {
    SerialWriteRecorder r;
    r.text = "1234567";
    EXPECT_EQ(r.Write(kSevenDigits), zr::SerialWriteResult::Written);
    // Each register after the first carries two characters, the first in the low byte and the
    // second in the high byte. The seventh character goes alone into the last register.
    EXPECT_EQ(r.calls, (std::vector<std::string>{Sent(41, 0x3B71), Sent(35, '1' + 256 * '2'),
                                                 Sent(36, '3' + 256 * '4'),
                                                 Sent(37, '5' + 256 * '6'), Sent(38, '7'), "log"}));
    EXPECT_TRUE(r.messages.empty());
}

TEST(WriteSerialNumber, EightDigitsCarryTheSeriesLetter) {
    SerialWriteRecorder r;
    r.text = "12X34567";
    EXPECT_EQ(r.Write(kEightDigits), zr::SerialWriteResult::Written);
    EXPECT_EQ(r.calls, (std::vector<std::string>{
                           Sent(41, 0x3B71), Sent(35, '1' + 256 * '2'), Sent(36, 'X' + 256 * '3'),
                           Sent(37, '4' + 256 * '5'), Sent(38, '6' + 256 * '7'), "log"}));
}

struct RefusalCase {
    const char* name;
    const char* text;
    int digits;
    int failingParam;
    zr::SerialWriteResult result;
    std::vector<std::string> calls;
    const char* message; // null: none shown
    // The caption expected on that message; the length and decimal refusals expect an empty one.
    const char* caption;
};

class SerialRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(SerialRefusal, StopsWithItsMessage) {
    const RefusalCase& c = GetParam();
    SerialWriteRecorder r;
    r.text = c.text;
    r.failingParam = c.failingParam;
    EXPECT_EQ(r.Write(c.digits), c.result);
    EXPECT_EQ(r.calls, c.calls);
    // WriteFailed is the only case here that shows no message.
    if (!c.message) {
        EXPECT_TRUE(r.messages.empty());
        return;
    }
    // Each other refusal shows exactly one message, and ASSERT stops before an empty list is
    // indexed.
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text, c.message);
    EXPECT_EQ(r.messages[0].caption, c.caption);
}

// The first write is recorded in every refusal. A refused first write or a failed check stops
// right there with one message and no log. A failing register write stops after that register with
// no message at all.
INSTANTIATE_TEST_SUITE_P(
    WriteSerialNumber, SerialRefusal,
    ::testing::Values(
        RefusalCase{"EnableCodeRefused",
                    "1234567",
                    kSevenDigits,
                    PI_INFO_ENABLE,
                    zr::SerialWriteResult::EnableRefused,
                    {Sent(41, 0x3B71)},
                    "This camera is not written the Serial Number.\nPlease tell design engineer.",
                    "ZR-V300DLC"},
        RefusalCase{"SevenWanted",
                    "12345678",
                    kSevenDigits,
                    -1,
                    zr::SerialWriteResult::WrongLength,
                    {Sent(41, 0x3B71)},
                    "Serial number cannot be written.\nPlease input the number of 7 digits. ",
                    ""},
        RefusalCase{"EightWanted",
                    "1234567",
                    kEightDigits,
                    -1,
                    zr::SerialWriteResult::WrongLength,
                    {Sent(41, 0x3B71)},
                    "Serial number cannot be written.\nPlease input the number of 8 digits. ",
                    ""},
        RefusalCase{"LetterInSevenDigits",
                    "12X4567",
                    kSevenDigits,
                    -1,
                    zr::SerialWriteResult::NotDecimal,
                    {Sent(41, 0x3B71)},
                    "Serial number cannot be written.\nPlease input the decimal number. ",
                    ""},
        RefusalCase{"RegisterWriteFails",
                    "1234567",
                    kSevenDigits,
                    36,
                    zr::SerialWriteResult::WriteFailed,
                    {Sent(41, 0x3B71), Sent(35, '1' + 256 * '2'), Sent(36, '3' + 256 * '4')},
                    nullptr,
                    ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
