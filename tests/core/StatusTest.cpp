// The status store, the message texts and the composed message;
// the string table's other texts the core uses.
#include <gtest/gtest.h>

#include <string>

#include "CommStatus.h"
#include "StringIds.h"
#include "StringTable.h"

namespace {

// A fresh Store per test starts with no code stored; the tests use only what it inherits from
// CCommStatus.
class Store : public CCommStatus {};

// A new store reads code 0, whose text is the OK message behind the ERROR - prefix that every text
// gets.
TEST(Status, StartsAtZero) {
    Store s;
    EXPECT_EQ(s.GetStatus(), 0);
    EXPECT_EQ(s.GetErrorText(), "ERROR - OK, No error present!");
}

// SetStatus stores the code and returns it negated, so 5 gives -5 and a caller can pass the result
// on as its failure value.
TEST(Status, SetStatusStoresAndReturnsMinusCode) {
    Store s;
    EXPECT_EQ(s.SetStatus(5), -5);
    EXPECT_EQ(s.GetStatus(), 5);
}

// Code 1 after a stored code keeps that code and returns its negation: after 5, SetStatus(1) still
// gives -5 and GetStatus 5.
TEST(Status, CodeOneKeepsTheStoredCode) {
    Store s;
    EXPECT_EQ(s.SetStatus(5), -5);
    EXPECT_EQ(s.SetStatus(1), -5);
    EXPECT_EQ(s.GetStatus(), 5);
    EXPECT_EQ(s.SetStatus(20), -20);
    EXPECT_EQ(s.SetStatus(1), -20);
    EXPECT_EQ(s.GetStatus(), 20);
}

// Code 1 with nothing stored before is still a failure, -1, never a success.
TEST(Status, CodeOneWithNothingStoredIsStillAFailure) {
    Store s;
    int r = s.SetStatus(1);
    EXPECT_LT(r, 0);
    EXPECT_EQ(r, -1);
    // With nothing stored, code 1 is itself kept, so GetStatus reads 1 and the text is code 1's
    // own message.
    EXPECT_EQ(s.GetStatus(), 1);
    EXPECT_EQ(s.GetErrorText(), "ERROR - This should be a software error.");
    // A later real reason replaces it.
    EXPECT_EQ(s.SetStatus(3), -3);
}

TEST(Status, NothingStoresZeroAgain) {
    Store s;
    s.SetStatus(25);
    s.SetStatus(1);
    EXPECT_EQ(s.GetStatus(), 25);
}

// One row per status code: its string id in the table and the exact message, with the table's
// spelling and blanks as they are.
struct CodeText {
    int code;
    int stringId;
    const char* message;
};

// The status codes with their string ids and texts, quoted exactly.
const CodeText kCodeTexts[] = {
    {0, 62101, "OK, No error present!"},
    {1, 62102, "This should be a software error."},
    {2, 62103, "Communication port number invalid."},
    {3, 62104, "Communication port not opened."},
    {4, 62105, "Can not open communciation port."},
    {5, 62106, "Communication time out detected.\nCheck the connection."},
    {6, 62107, "Bad chacter size specified in sending/receiving data to the camera unit."},
    {7, 62108, "Missing overlap operation for reading/writing data to the specified port."},
    {8, 62109, "Purge operation failure for communication port."},
    {9, 62110, "Serial line break condition detected."},
    {10, 62111, "Framing error detected on camera communication."},
    {11, 62112, "Serial communication I/O error."},
    {12, 62113, "General software error (?). I do not know the cause."},
    {13, 62114, "Character overrun detected on serial communciation."},
    {14, 62115, "Receiver buffer full."},
    {15, 62116, "Parity error detected in received data."},
    {16, 62117, "Transmit buffer full."},
    {17, 62118, "Unselected parallel device."},
    {18, 62119, "Time out on parallel device."},
    {19, 62120, "Paper empty."},
    {20, 62121, "Unexpected character received from camera unit."},
    {21, 62122, "Bad character size in received packet from camera unit."},
    {22, 62123, "No STX character found in received data from camera unit."},
    {23, 62124, "No ETX character found in received data."},
    {24, 62125, "Invalid character type found in received data from camera unit."},
    {25, 62126, "Check sum code mismatched in received data from camera unit."},
    {26, 62128, "Illegal message size of transmission data. "},
    {27, 62129, "Too long message received."},
};

// The ids run upward from 62101 for code 0 but skip 62127, which holds ERROR - %1, so code 26 is
// 62128 and code 27 is 62129. Each message is checked three ways: as the raw table string, through
// StatusMessage, and with the prefix from FormatErrorText.
TEST(Status, EveryCodeHasItsMessage) {
    for (const CodeText& c : kCodeTexts) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(zr::LoadStringRes(c.stringId), c.message);
        EXPECT_EQ(CCommStatus::StatusMessage(c.code), c.message);
        EXPECT_EQ(CCommStatus::FormatErrorText(c.code), std::string("ERROR - ") + c.message);
    }
}

TEST(Status, ErrorTextOfTheStoredCode) {
    Store s;
    s.SetStatus(5);
    EXPECT_EQ(s.GetErrorText(), "ERROR - Communication time out detected.\nCheck the connection.");
    std::string out;
    // The out-parameter form of GetErrorText fills the same text as the returning form.
    s.GetErrorText(out);
    EXPECT_EQ(out, s.GetErrorText());
}

// Codes outside 0 to 27 format as code 1's text. 62101, a string id, passed as a code is out of
// range as well.
TEST(Status, OutOfRangeCodesReadAsCodeOne) {
    const std::string one = "ERROR - This should be a software error.";
    EXPECT_EQ(CCommStatus::FormatErrorText(-1), one);
    EXPECT_EQ(CCommStatus::FormatErrorText(28), one);
    EXPECT_EQ(CCommStatus::FormatErrorText(62101), one);
}

// The blank after the period is part of the table's text, and FormatErrorText does not trim it.
TEST(Status, Code26KeepsItsTrailingBlank) {
    EXPECT_EQ(CCommStatus::FormatErrorText(26),
              "ERROR - Illegal message size of transmission data. ");
}

// %1 and %2 are insert places that FormatStringRes fills; LoadStringRes returns them unfilled.
TEST(StringTable, FrameAndProgressTexts) {
    EXPECT_EQ(zr::LoadStringRes(62127), "ERROR - %1");
    EXPECT_EQ(zr::LoadStringRes(62000), "Uploading %1 data from camera...");
    EXPECT_EQ(zr::LoadStringRes(62001), "Sending %1 data to camera...");
    EXPECT_EQ(zr::LoadStringRes(62002), "Ready");
    EXPECT_EQ(zr::LoadStringRes(57344), "ZR-VT300DLC");
    EXPECT_EQ(zr::LoadStringRes(57346), "Morvale Ltd.");
    EXPECT_EQ(zr::LoadStringRes(62100),
              "File type mismatch.\nFile \"%1\" does not contain data for %2 apprication.");
}

TEST(StringTable, MenuPrompts) {
    EXPECT_EQ(zr::LoadStringRes(32773), "Read Every Camera Data From Camera\nRead");
    EXPECT_EQ(zr::LoadStringRes(32775), "Write Every Camera Data To Camera\nWrite");
    EXPECT_EQ(zr::LoadStringRes(32777), "Send or Receive Message Manually\nManual");
    EXPECT_EQ(zr::LoadStringRes(32779), "Adjust Camera Data\nCommand");
}

// An id with no entry gives an empty string, not an error: 0, an id far above the table, and
// 62203.
TEST(StringTable, UnknownIdIsEmpty) {
    EXPECT_TRUE(zr::LoadStringRes(0).empty());
    EXPECT_TRUE(zr::LoadStringRes(62127 + 100000).empty());
    EXPECT_TRUE(zr::LoadStringRes(62203).empty());
}

TEST(StringTable, Inserts) {
    // Inserts are given in order: the first fills %1 and the second %2.
    EXPECT_EQ(zr::FormatStringRes(62001, {"Gain Level"}), "Sending Gain Level data to camera...");
    EXPECT_EQ(zr::FormatStringRes(62000, {"Black Level"}),
              "Uploading Black Level data from camera...");
    EXPECT_EQ(
        zr::FormatStringRes(62100, {"a.zr", "ZR-VT300DLC"}),
        "File type mismatch.\nFile \"a.zr\" does not contain data for ZR-VT300DLC apprication.");
    // A missing insert becomes empty; "%%" stays; an insert is not formatted again.
    EXPECT_EQ(zr::FormatInserts("[%1|%2]", {"x"}), "[x|]");
    // Traced: %% is copied as its two characters, then %1 takes the one insert, the text %1, and
    // that inserted text is not expanded again.
    EXPECT_EQ(zr::FormatInserts("100%% %1", {"%1"}), "100%% %1");
    // With no inserts, %1 becomes empty, leaving the blanks on either side of it next to each
    // other.
    EXPECT_EQ(zr::FormatStringRes(62001), "Sending  data to camera...");
}

} // namespace
