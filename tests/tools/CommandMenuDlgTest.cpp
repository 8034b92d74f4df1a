// The register editor on the fake seam against the simulated camera.
#include <cstdio>
#include <memory>

#include "CommandMenuDlg.h"
#include "ToolIds.h"
#include "ToolRig.h"

using namespace zr::ids;
using zr::ui::fake::FakeDialog;
using Strings = std::vector<std::string>;

namespace {

const std::string kAddressMessage = "アドレスの入力が不正です。";
const std::string kDataMessage = "データの入力が不正です。";

zrsim::Area SimAreaOf(int areaRadio) {
    switch (areaRadio) {
    case IDC_AREA_COMMON:
        return zrsim::Area::Common;
    case IDC_AREA_CMOS:
        return zrsim::Area::CMOS;
    case IDC_AREA_INFO:
        return zrsim::Area::Info;
    default:
        return zrsim::Area::TG;
    }
}

// Formats a value as two upper-case hex digits with a leading zero (0x0A gives "0A", 0x7F gives
// "7F"). The tests use it for expected row addresses and for expected frame texts, always with
// values from 0x00 to 0xFF.
std::string Hex2(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

// ToolRig provides the fake shell, the simulated camera and the recorded progress and operations.
// This fixture adds the editor under test and helpers that read the row controls through the fake
// dialog.
class CommandMenuDlgTest : public ToolRig {
protected:
    // Opens the editor the way the document does: built, created, shown.
    FakeDialog& Open() {
        // Each call builds a new editor, which destroys the previous one. Every table case
        // therefore starts from a freshly opened dialog.
        editor = std::make_unique<CCommandMenuDlg>(shell);
        EXPECT_TRUE(editor->Create());
        // Create works only on an editor that has no window yet. The second call is checked to
        // return false.
        EXPECT_FALSE(editor->Create());
        // Showing happens after Create, so anything Create reports, such as the silent-camera
        // error, appears while the window is still hidden.
        editor->ShowWindow(true);
        return Dlg();
    }
    // The INFO area's page at 0x60, with the camera holding A0+r 5C 77 in row r.
    FakeDialog& OpenInfoPageWithRegistersSet() {
        FakeDialog& d = Open();
        d.Click(IDC_AREA_INFO);
        // Pages hold 32 addresses each (index 1 is 0x20-3F, index 7 is 0xE0-FF), so index 3 is the
        // page starting at 0x60.
        d.Click(IDC_PAGE_FIRST + 3);
        // The registers are set after the clicks, so the editor has not read them yet. Row r holds
        // A0+r, 5C, 77: row 6 (0x66) holds A6 5C 77, which an INFO read shows as "A65C".
        for (int r = 0; r < ROW_COUNT; ++r)
            sim.SetRegister(zrsim::Area::Info, static_cast<std::uint8_t>(0x60 + r),
                            {static_cast<std::uint8_t>(0xA0 + r), 0x5C, 0x77});
        return d;
    }
    // The cast holds because the shell is a fake, so every dialog it makes is a FakeDialog.
    FakeDialog& Dlg() { return *static_cast<FakeDialog*>(editor->Dialog()); }
    std::string Address(int row) { return Dlg().Text(IDC_ROW_ADDRESS_FIRST + row); }
    std::string Data(int row) { return Dlg().Text(IDC_ROW_DATA_FIRST + row); }
    // Row r must show address firstAddress+r as Hex2 and the given data. With firstAddress 0x20,
    // row 31 shows "3F".
    void ExpectRows(int firstAddress, const std::string& data) {
        for (int r = 0; r < ROW_COUNT; ++r) {
            EXPECT_EQ(Address(r), Hex2(firstAddress + r)) << "row " << r;
            EXPECT_EQ(Data(r), data) << "row " << r;
        }
    }
    // This is the state right after opening: TG area, first page, FPGA mode, addresses 00-1F and
    // data "00".
    void ExpectOpenedState() {
        EXPECT_TRUE(Dlg().IsChecked(IDC_AREA_TG));
        EXPECT_TRUE(Dlg().IsChecked(IDC_PAGE_FIRST));
        EXPECT_TRUE(Dlg().IsChecked(IDC_MODE_FPGA));
        ExpectRows(0x00, "00");
    }
    void Restart() {
        // Clears everything between table cases: it drops the editor, forgets the frames already
        // recorded, makes the camera answer again and empties the recorded messages.
        editor.reset();
        sim.Forget();
        sim.SetSilent(false);
        shell.ClearMessages();
    }

    std::unique_ptr<CCommandMenuDlg> editor;
};

TEST_F(CommandMenuDlgTest, OpeningSendsOnlyTheServiceEnableCommandThenShowsTgPageZero) {
    FakeDialog& d = Open();
    // On opening, the camera receives only one frame, the service enable command.
    EXPECT_EQ(sim.FrameTexts(), Strings{"58EB50380F2074"});
    EXPECT_TRUE(shell.Messages().empty());
    EXPECT_TRUE(d.IsWindowVisible());
    EXPECT_EQ(d.Title(), "Command Menu");
    EXPECT_EQ(d.Role(), zr::ui::DialogRole::Modeless);
    ExpectOpenedState();
}

TEST_F(CommandMenuDlgTest, OpeningWithASilentCameraReportsOnceAndStillOpens) {
    bool visibleDuringBox = true;
    shell.OnMessageBox([&](const zr::ui::MessageRequest&) {
        // The handler runs while the error box is showing, so it records whether the editor was
        // visible at that moment.
        visibleDuringBox = shell.FindDialog(IDD_COMMAND_MENU)->IsWindowVisible();
    });
    sim.SetSilent(true);
    Open();
    ASSERT_EQ(shell.Messages().size(), 1u);
    EXPECT_EQ(shell.Messages()[0].icon, zr::MessageIcon::Error);
    // An rfind at position 0 only checks that the text starts with "ERROR - ".
    EXPECT_EQ(shell.Messages()[0].text.rfind("ERROR - ", 0), 0u);
    EXPECT_FALSE(visibleDuringBox); // reported before the window appears
    EXPECT_TRUE(Dlg().IsWindowVisible());
    ExpectOpenedState();
}

// Each case types an address and data into one row and presses that row's W or R button. The
// expected frame holds the mode ("00" FPGA, "01" EEPROM), then "FF", then an area byte that
// differs between read and write, then the address and data exactly as typed, padded with zeros to
// 14 characters.
TEST_F(CommandMenuDlgTest, RowCommandsCarryModeAreaAndTheTypedDigits) {
    const struct {
        const char* name;
        bool write;
        int mode, area, row;
        std::string address, data;
        zrsim::RegBytes held; // what the camera holds, for a read
        std::string sent;
        std::string shown; // the row's data afterwards
    } cases[] = {
        {"FPGA TG write",
         true,
         IDC_MODE_FPGA,
         IDC_AREA_TG,
         0,
         "10",
         "5A",
         {},
         "00FF03105A0000",
         "5A"},
        {"EEPROM Common write",
         true,
         IDC_MODE_EEPROM,
         IDC_AREA_COMMON,
         3,
         "60",
         "1234",
         {},
         "01FF0160123400",
         "1234"},
        {"EEPROM INFO write, right column",
         true,
         IDC_MODE_EEPROM,
         IDC_AREA_INFO,
         20,
         "7F",
         "BEEF",
         {},
         "01FF107FBEEF00",
         "BEEF"},
        {"address off the page goes as typed",
         true,
         IDC_MODE_FPGA,
         IDC_AREA_TG,
         1,
         "FF",
         "01",
         {},
         "00FF03FF010000",
         "01"},
        {"lower-case hex goes as typed",
         true,
         IDC_MODE_FPGA,
         IDC_AREA_TG,
         2,
         "1a",
         "5b",
         {},
         "00FF031a5b0000",
         "5b"},
        {"FPGA INFO read",
         false,
         IDC_MODE_FPGA,
         IDC_AREA_INFO,
         5,
         "05",
         "0000",
         {0xAB, 0xCD, 0x00},
         "00FF9005000000",
         "ABCD"},
        {"EEPROM CMOS read shows four",
         false,
         IDC_MODE_EEPROM,
         IDC_AREA_CMOS,
         31,
         "3C",
         "",
         {0x12, 0x34, 0x56},
         "01FF843C000000",
         "1234"},
        {"TG read shows two",
         false,
         IDC_MODE_FPGA,
         IDC_AREA_TG,
         7,
         "07",
         "",
         {0x12, 0x34, 0x56},
         "00FF8307000000",
         "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        FakeDialog& d = Open();
        // For a read, the register at the typed address is preloaded; stoi in base 16 turns "3C"
        // into 60.
        if (!c.write)
            sim.SetRegister(SimAreaOf(c.area),
                            static_cast<std::uint8_t>(std::stoi(c.address, nullptr, 16)), c.held);
        // The area is clicked before typing because an area click refills every row. A mode click
        // keeps the typed text.
        d.Click(c.area);
        d.Click(c.mode);
        d.Type(IDC_ROW_ADDRESS_FIRST + c.row, c.address);
        d.Type(IDC_ROW_DATA_FIRST + c.row, c.data);
        // Forgetting here leaves only the button's own frame for the check.
        sim.Forget();

        // The W and R ids are consecutive per row, so adding the row number gives that row's
        // button.
        d.Click((c.write ? IDC_ROW_WRITE_FIRST : IDC_ROW_READ_FIRST) + c.row);

        EXPECT_EQ(sim.FrameTexts(), Strings{c.sent});
        // A read puts the held bytes into the row: one byte for TG ("12"), two bytes for INFO and
        // CMOS ("ABCD", "1234"). A write leaves the typed data in place.
        EXPECT_EQ(Data(c.row), c.shown);
        EXPECT_EQ(Address(c.row), c.address);
        EXPECT_TRUE(shell.Messages().empty());
    }
}

// The address must be exactly two hex digits. The data must be two hex digits for TG and four for
// Common, CMOS and INFO. The address is checked first, and a read ignores the data.
TEST_F(CommandMenuDlgTest, BadAddressOrDataIsRefusedBeforeAnythingIsSent) {
    const struct {
        const char* name;
        bool write;
        int area;
        std::string address, data;
        std::string message; // empty: accepted and sent
    } cases[] = {
        {"empty address", true, IDC_AREA_TG, "", "00", kAddressMessage},
        {"one-character address", true, IDC_AREA_TG, "1", "00", kAddressMessage},
        {"three-character address", true, IDC_AREA_TG, "123", "00", kAddressMessage},
        {"non-hex address", true, IDC_AREA_TG, "G0", "00", kAddressMessage},
        {"both wrong: address first", true, IDC_AREA_COMMON, "1", "1", kAddressMessage},
        {"Common data of three", true, IDC_AREA_COMMON, "10", "123", kDataMessage},
        {"Common data of one", true, IDC_AREA_COMMON, "10", "1", kDataMessage},
        {"TG data of three", true, IDC_AREA_TG, "10", "123", kDataMessage},
        {"CMOS non-hex data", true, IDC_AREA_CMOS, "10", "12G4", kDataMessage},
        {"read with a bad address", false, IDC_AREA_INFO, "X1", "0000", kAddressMessage},
        {"read ignores the data", false, IDC_AREA_COMMON, "10", "1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        FakeDialog& d = Open();
        d.Click(c.area);
        // Every case uses row 4.
        d.Type(IDC_ROW_ADDRESS_FIRST + 4, c.address);
        d.Type(IDC_ROW_DATA_FIRST + 4, c.data);
        sim.Forget();

        d.Click((c.write ? IDC_ROW_WRITE_FIRST : IDC_ROW_READ_FIRST) + 4);

        // The only accepted case is the read: no message and exactly one frame.
        if (c.message.empty()) {
            EXPECT_TRUE(shell.Messages().empty());
            EXPECT_EQ(sim.FrameTexts().size(), 1u);
            continue;
        }
        EXPECT_EQ(MessageTexts(), Strings{c.message});
        EXPECT_EQ(shell.Messages()[0].caption, "ZR-VT300DLC");
        EXPECT_EQ(shell.Messages()[0].icon, zr::MessageIcon::Exclamation);
        // Zero bytes means not even the ENQ that starts an exchange reached the line.
        EXPECT_EQ(sim.BytesReceived(), 0u);
    }
}

// Rows go from top to bottom. The run stops at the first row whose address is refused and reports
// it once. On some pages the editor leaves rows blank: Common 7F, Common 80-9F from its first row
// and INFO E0-FF from its first row.
TEST_F(CommandMenuDlgTest, AllRowsGoInOrderAndStopAtTheFirstEmptyRow) {
    // Builds the expected frames for consecutive addresses. ("00FF01", 0x60, 31, "000000") gives
    // "00FF0160000000" through "00FF017E000000".
    auto texts = [](const char* prefix, int first, int count, const char* rest) {
        Strings list;
        for (int a = first; a < first + count; ++a)
            list.push_back(prefix + Hex2(a) + rest);
        return list;
    };
    const struct {
        const char* name;
        int area, page, button;
        Strings sent;
        bool addressMessage;
    } cases[] = {
        {"Common 60-7F write: 31 rows, then the empty row", IDC_AREA_COMMON, 3, IDC_WRITE_ALL,
         texts("00FF01", 0x60, 31, "000000"), true},
        {"Common 80-9F read: nothing to read", IDC_AREA_COMMON, 4, IDC_READ_ALL, {}, true},
        {"INFO E0-FF write: nothing to write", IDC_AREA_INFO, 7, IDC_WRITE_ALL, {}, true},
        {"INFO 60-7F read: all 32, 7F included", IDC_AREA_INFO, 3, IDC_READ_ALL,
         texts("00FF90", 0x60, 32, "000000"), false},
        {"TG 00-1F write: default data everywhere", IDC_AREA_TG, 0, IDC_WRITE_ALL,
         texts("00FF03", 0x00, 32, "000000"), false},
        {"CMOS E0-FF write: default data everywhere", IDC_AREA_CMOS, 7, IDC_WRITE_ALL,
         texts("00FF04", 0xE0, 32, "000000"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        FakeDialog& d = Open();
        d.Click(c.area);
        // The page radio ids are consecutive from IDC_PAGE_FIRST.
        d.Click(IDC_PAGE_FIRST + c.page);
        sim.Forget();

        d.Click(c.button);

        EXPECT_EQ(sim.FrameTexts(), c.sent);
        EXPECT_EQ(MessageTexts(), c.addressMessage ? Strings{kAddressMessage} : Strings{});
    }
}

TEST_F(CommandMenuDlgTest, ReadAllFillsRowsAndStopsAtTheFirstBadRow) {
    FakeDialog& d = OpenInfoPageWithRegistersSet();
    // Blanking row 7's address makes it the first bad row, so the read stops there.
    d.Type(IDC_ROW_ADDRESS_FIRST + 7, "");
    sim.Forget();

    d.Click(IDC_READ_ALL);

    EXPECT_EQ(sim.FrameTexts().size(), 7u);
    for (int r = 0; r < 7; ++r)
        EXPECT_EQ(Data(r), Hex2(0xA0 + r) + "5C");
    for (int r = 7; r < ROW_COUNT; ++r)
        EXPECT_EQ(Data(r), "0000");
    EXPECT_EQ(MessageTexts(), Strings{kAddressMessage});
    // One operation, each row a step reported before its exchange.
    EXPECT_EQ(operations, (Strings{"begin Reading the registers from the camera", "end"}));
    // There are eight steps: rows 0-6 plus row 7, which is reported before its address is refused.
    // Entry 6 is the row at 0x66. Its done count is 7 and its total stays at ROW_COUNT although
    // the run stopped.
    ASSERT_EQ(progress.size(), 8u);
    EXPECT_EQ(progress[6].item, "Register 66");
    EXPECT_EQ(progress[6].text, "Reading register 66...");
    EXPECT_EQ(progress[6].done, 7);
    EXPECT_EQ(progress[6].total, ROW_COUNT);
}

// Cancel between two rows: the rows before it are read, the rest untouched,
// and nothing is said.
TEST_F(CommandMenuDlgTest, ReadAllStopsWhenCancelled) {
    FakeDialog& d = OpenInfoPageWithRegistersSet();
    sim.Forget();
    // Cancel reads as pressed once three progress steps exist. That is true after the third row's
    // exchange, so row 3 is never asked for.
    stopAfterSteps = 3;

    d.Click(IDC_READ_ALL);

    EXPECT_EQ(sim.FrameTexts().size(), 3u);
    EXPECT_EQ(Data(2), Hex2(0xA2) + "5C");
    EXPECT_EQ(Data(3), "0000");
    EXPECT_TRUE(shell.Messages().empty());
    EXPECT_EQ(operations, (Strings{"begin Reading the registers from the camera", "end"}));
}

TEST_F(CommandMenuDlgTest, WriteAllStopsAtTheFirstFailedSend) {
    FakeDialog& d = Open();
    // The camera answers nothing, so the first row's send fails.
    sim.SetSilent(true);
    sim.Forget();

    d.Click(IDC_WRITE_ALL);

    // Only the first failure is reported, because no later row is tried.
    ASSERT_EQ(shell.Messages().size(), 1u);
    EXPECT_EQ(shell.Messages()[0].icon, zr::MessageIcon::Error);
    EXPECT_EQ(sim.BytesReceived(), 4u); // the four ENQs of the first row only
}

// Area and page clicks refill every row with that page's addresses and the area's default data
// ("0000" for CMOS, "00" for TG). Mode clicks keep what was typed. None of these clicks sends
// anything.
TEST_F(CommandMenuDlgTest, AreaAndPageRadiosRefillTheRowsModeRadiosDoNot) {
    const struct {
        const char* name;
        int clicked;
        bool keepsTyped;
        int firstAddress;
        std::string defaultData;
    } cases[] = {
        {"mode EEPROM", IDC_MODE_EEPROM, true, 0, "00"},
        {"mode FPGA again", IDC_MODE_FPGA, true, 0, "00"},
        {"area TG again", IDC_AREA_TG, false, 0x00, "00"},
        {"area CMOS", IDC_AREA_CMOS, false, 0x00, "0000"},
        {"page 20-3F", IDC_PAGE_FIRST + 1, false, 0x20, "00"},
        {"page 00-1F again", IDC_PAGE_FIRST, false, 0x00, "00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        FakeDialog& d = Open();
        // The row 9 address and the row 30 data serve as markers that show whether a click kept
        // the typed text.
        d.Type(IDC_ROW_ADDRESS_FIRST + 9, "C4");
        d.Type(IDC_ROW_DATA_FIRST + 30, "7E");
        sim.Forget();

        d.Click(c.clicked);

        if (c.keepsTyped) {
            EXPECT_EQ(Address(9), "C4");
            EXPECT_EQ(Data(30), "7E");
        } else {
            ExpectRows(c.firstAddress, c.defaultData);
        }
        EXPECT_EQ(sim.BytesReceived(), 0u);
    }
}

// The editor is modeless: Enter, Esc and the close box hide it and never
// destroy it; Enter on a focused push button presses that button.
TEST_F(CommandMenuDlgTest, EnterAndEscapeHideTheEditorEnterOnAButtonPressesIt) {
    const struct {
        const char* name;
        int focus;  // 0: the dialog itself
        bool enter; // else Escape (the close box reports the same)
        bool hides;
    } cases[] = {
        {"Escape", 0, false, true},
        {"Enter in an address edit", IDC_ROW_ADDRESS_FIRST + 5, true, true},
        {"Enter in a data edit", IDC_ROW_DATA_FIRST + 17, true, true},
        {"Enter on a W button presses it", IDC_ROW_WRITE_FIRST, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        FakeDialog& d = Open();
        sim.Forget();
        // A focus of 0 leaves the focus on the dialog itself.
        if (c.focus)
            d.SetFocus(c.focus);
        c.enter ? d.PressEnter() : d.PressEscape();

        ASSERT_TRUE(editor->Dialog()); // hidden, never destroyed
        EXPECT_EQ(d.IsWindowVisible(), !c.hides);
        // Enter on the first W button sends row 0's default write, just as clicking it would.
        EXPECT_EQ(sim.FrameTexts(), c.hides ? Strings{} : Strings{"00FF0300000000"});
    }
}

} // namespace
