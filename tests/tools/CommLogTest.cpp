// The communication log: how wire bytes become lines, and the window fed
// from theCamera's port while it talks to the simulated camera.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <unistd.h>

#include "CommLogMenu.h"
#include "CommLogWindow.h"
#include "StringIds.h"
#include "ToolIds.h"
#include "ToolRig.h"
#include "WireLogLines.h"

using zr::WireDirection;
using zr::tools::WireLogLines;
using Clock = std::chrono::system_clock;
using Strings = std::vector<std::string>;
using namespace std::chrono_literals;

namespace {

// One delivery of wire bytes in one direction, stamped at an offset from a common start.
struct Piece {
    WireDirection direction;
    std::string bytes;
    std::chrono::milliseconds at;
};

// The lines the pieces leave behind, as "direction hex" pairs.
Strings LinesOf(const std::vector<Piece>& pieces) {
    // One builder for all pieces, so a line can keep growing across several deliveries.
    WireLogLines builder;
    Strings lines;
    // All stamps are taken from this one start, so the gaps between pieces are exact, for example
    // the 1000 ms pause in the retry case.
    const Clock::time_point start = Clock::now();
    for (const Piece& p : pieces) {
        builder.Add(p.direction, reinterpret_cast<const uint8_t*>(p.bytes.data()), p.bytes.size(),
                    start + p.at, [&](WireLogLines::Change change, const std::string& line) {
                        // "HH:MM:SS.mmm  DIRECT  hex...  text"
                        const std::string rest = line.substr(22);
                        // The time takes 12 characters plus two spaces, so the direction starts at
                        // column 14 and is 6 wide; after two more spaces the hex starts at column
                        // 22 and ends at the first double space.
                        const std::string shown =
                            line.substr(14, 6) + " " + rest.substr(0, rest.find("  "));
                        // An update replaces the last entry, so the result holds each line as it
                        // finally stood.
                        if (change == WireLogLines::Change::NewLine)
                            lines.push_back(shown);
                        else
                            lines.back() = shown;
                    });
    }
    return lines;
}

std::string Repeated(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// In the burst case, 40 bytes split as 32 and 8: 31 times "41 " plus a closing "41" makes the 32
// bytes, and 7 plus 1 makes the 8.
TEST(WireLogLines, OneLinePerProtocolUnit) {
    const auto to = WireDirection::ToCamera;
    const auto from = WireDirection::FromCamera;
    const struct {
        const char* name;
        std::vector<Piece> pieces;
        Strings lines;
    } cases[] = {
        {"handshake: a line per direction",
         {{to, "\x05", 0ms}, {from, "\x06", 1ms}},
         {"PC>CAM 05", "CAM>PC 06"}},
        {"reply read in pieces: one line",
         {{from, "\x02", 0ms},
          {from, "80000", 2ms},
          {from,
           "0\x03"
           "D2",
           3ms}},
         {"CAM>PC 02 38 30 30 30 30 30 03 44 32"}},
        {"ACK, then the reply: a line each",
         {{from, "\x06", 0ms},
          {from,
           "\x02"
           "1",
           1ms},
          {from, "23\x03", 2ms}},
         {"CAM>PC 06", "CAM>PC 02 31 32 33 03"}},
        {"noise before the STX: a line of its own",
         {{from,
           "xy\x02"
           "9",
           0ms}},
         {"CAM>PC 78 79", "CAM>PC 02 39"}},
        {"retry after a pause: a new line",
         {{to, "\x05", 0ms}, {to, "\x05", 1000ms}},
         {"PC>CAM 05", "PC>CAM 05"}},
        {"a long burst runs on at 32 bytes",
         {{from, std::string(40, 'A'), 0ms}},
         {"CAM>PC " + Repeated("41 ", 31) + "41", "CAM>PC " + Repeated("41 ", 7) + "41"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinesOf(c.pieces), c.lines) << c.name;
}

TEST(WireLogLines, TimeIsLocalWithMilliseconds) {
    std::tm t{};
    t.tm_year = 2012 - 1900;
    t.tm_mon = 4;
    t.tm_mday = 7;
    t.tm_hour = 9;
    t.tm_min = 3;
    t.tm_sec = 12;
    t.tm_isdst = -1;
    // mktime reads the fields as local time, with tm_mon counted from zero and tm_isdst -1 leaving
    // daylight saving to mktime, so the expected text does not depend on the time zone; the added
    // 45 ms shows as ".045".
    const Clock::time_point when = Clock::from_time_t(std::mktime(&t)) + 45ms;
    EXPECT_EQ(WireLogLines::FormatTime(when), "09:03:12.045");
}

// ToolRig provides the shell and theCamera, which talks to the simulated camera through its port.
class CommLogTest : public ToolRig {};

// The log opens wide enough for the line of the longest frame it can show.
TEST_F(CommLogTest, WindowIsFittedToTheLongestFrame) {
    CCommLogWindow window(shell);
    // A command text of MAX_TEXT_LENGTH characters gives the longest frame the log can show.
    theCamera.SendCommand(std::string(CCameraComm::MAX_TEXT_LENGTH, '0').c_str());
    const auto& log = static_cast<const zr::ui::fake::FakeLogWindow&>(window.Window());
    const Strings& lines = log.Lines();
    const auto frame = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("<STX>") != std::string::npos;
    });
    ASSERT_NE(frame, lines.end()) << window.Text();
    EXPECT_NE(frame->find("<ETX>"), std::string::npos) << *frame;
    // The width the window was fitted to must equal the length of that frame's line.
    EXPECT_EQ(log.FittedLine().size(), frame->size()) << log.FittedLine() << "\n" << *frame;
}

TEST_F(CommLogTest, WindowShowsTheExchangesOfTheCamera) {
    CCommLogWindow first(shell);
    auto second =
        std::make_unique<CCommLogWindow>(shell); // two windows share the one port observer

    // SendCommand returns 0 on success; the exchange is ENQ, ACK, the frame and the camera's ACK,
    // which gives the four lines checked below.
    ASSERT_EQ(theCamera.SendCommand("01FF0117800000"), 0);
    auto lines = [&] {
        return static_cast<const zr::ui::fake::FakeLogWindow&>(first.Window()).Lines();
    };
    ASSERT_EQ(lines().size(), 4u);
    // In the window's lines, two spaces follow the direction, unlike the single space built by
    // LinesOf.
    const Strings expected{"PC>CAM  05 ", "CAM>PC  06 ",
                           "PC>CAM  02 30 31 46 46 30 31 31 37 38 30 30 30 30 30 03 31 43",
                           "CAM>PC  06 "};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(lines()[i].substr(14, expected[i].size()), expected[i]) << lines()[i];
    // Each frame line ends with the frame as text, with STX and ETX named, followed by its
    // checksum characters.
    EXPECT_TRUE(lines()[2].ends_with("<STX>01FF0117800000<ETX>1C"));
    EXPECT_EQ(second->Text(), first.Text());

    // Destroying one window must not stop the remaining window from logging.
    second.reset();
    char reply[28] = {};
    // Transact returns 6, the length of the reply text "800000".
    ASSERT_EQ(theCamera.Transact("01FF8117000000", reply), 6);
    // The four earlier lines plus six from this exchange; index 8 is the camera's reply frame.
    ASSERT_EQ(lines().size(), 10u); // ENQ, ACK, frame, ACK, reply, host ACK
    EXPECT_TRUE(lines()[8].ends_with("<STX>800000<ETX>D2")) << lines()[8];

    static_cast<zr::ui::fake::FakeLogWindow&>(first.Window()).ClickClear();
    EXPECT_EQ(first.LineCount(), 0);
    // Clearing only empties the window; logging goes on, and the next command adds its four lines
    // again.
    ASSERT_EQ(theCamera.SendCommand("01FF0117800000"), 0);
    EXPECT_EQ(first.LineCount(), 4);
    EXPECT_TRUE(shell.Messages().empty());
}

TEST_F(CommLogTest, SaveWritesTheShownLinesWhereTheUserChose) {
    CCommLogWindow window(shell);
    // An empty command still produces a frame with STX, ETX and a checksum.
    ASSERT_EQ(theCamera.SendCommand(""), 0);
    EXPECT_NE(window.Text().find("<STX><ETX>FA"), std::string::npos);

    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("commlog-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "log.txt").string();
    // Queues the path the fake shell will give at the next file prompt.
    shell.AnswerNextFilePrompt(path);
    static_cast<zr::ui::fake::FakeLogWindow&>(window.Window()).ClickSave();
    ASSERT_EQ(shell.FilePrompts().size(), 1u);
    EXPECT_EQ(shell.FilePrompts()[0].mode, zr::ui::FilePromptMode::Save);
    std::ifstream file(path, std::ios::binary);
    std::stringstream saved;
    saved << file.rdbuf();
    file.close(); // Windows removes no file that is open
    EXPECT_EQ(saved.str(), window.Text());
    EXPECT_TRUE(shell.Messages().empty());

    // Saving into a folder that does not exist returns false and shows exactly one exclamation
    // message.
    EXPECT_FALSE(window.SaveTo((dir / "no/such/dir/log.txt").string()));
    ASSERT_EQ(shell.Messages().size(), 1u);
    EXPECT_EQ(shell.Messages()[0].icon, zr::MessageIcon::Exclamation);

    // No answer is queued for this prompt, so the save is cancelled and no new message appears.
    static_cast<zr::ui::fake::FakeLogWindow&>(window.Window())
        .ClickSave(); // cancelled: nothing written
    EXPECT_EQ(shell.Messages().size(), 1u);
    std::filesystem::remove_all(dir);
}

TEST_F(CommLogTest, MenuItemFollowsCommandMenuAndShowsTheWindowThatLoggedWhileHidden) {
    // Ignores every command; the frame only needs an event sink.
    struct NoEvents : zr::ui::IFrameEvents {
        void OnCommand(int) override {}
    } events;
    auto frame = shell.CreateFrame(events);
    constexpr int kInterfacePopup = 1;
    constexpr int kHelpPopup = 2;
    const auto before = frame->MenuItems(kInterfacePopup).size();
    // Constructing the menu adds one item to the interface popup and one to the help popup.
    zr::tools::CommLogMenu menu(shell, *frame, kHelpPopup, kInterfacePopup, true);

    const auto items = frame->MenuItems(kInterfacePopup);
    ASSERT_EQ(items.size(), before + 1);
    EXPECT_EQ(items.back().id, zr::ids::ID_COMM_LOG);
    EXPECT_EQ(items.back().text, "Communication Log");
    const auto help = frame->MenuItems(kHelpPopup);
    ASSERT_FALSE(help.empty());
    EXPECT_EQ(help.back().id, zr::ids::ID_HELP_COMM_LOG);
    EXPECT_EQ(help.back().text, "Communication Log");

    const auto& log = static_cast<const zr::ui::fake::FakeLogWindow&>(menu.Window().Window());
    EXPECT_FALSE(log.IsWindowVisible());
    ASSERT_EQ(theCamera.SendCommand("01FF0117800000"), 0); // logged while hidden
    // OnCommand returns false for a command it does not handle and true for its own.
    EXPECT_FALSE(menu.OnCommand(zr::ids::ID_COMMAND_MENU));
    EXPECT_TRUE(menu.OnCommand(zr::ids::ID_COMM_LOG));
    EXPECT_TRUE(log.IsWindowVisible());
    // Showing the window activates it once, and it already holds the four lines logged while it
    // was hidden.
    EXPECT_EQ(log.Activations(), 1);
    EXPECT_EQ(log.LineCount(), 4);
}

} // namespace
