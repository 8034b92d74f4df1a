// The Manual Command dialog on the fake seam against the simulated camera.
#include <functional>

#include "ManualCmdDlg.h"
#include "ToolIds.h"
#include "ToolRig.h"

using namespace zr::ids;
using zr::ui::fake::FakeDialog;
using Strings = std::vector<std::string>;

namespace {

// Runs the Manual Command dialog modally. Run registers the script for its id, and the fake plays
// that script inside DoModal. The script ends with Escape unless it ended the dialog itself. The
// return value is the dialog's end code.
class ManualCmdDlgTest : public ToolRig {
protected:
    // Runs the dialog with `user` playing its part; the dialog ends with Esc
    // after it unless the user ended it.
    int Run(const std::function<void(FakeDialog&)>& user) {
        // The script must be registered before DoModal, which is where the fake runs it. Capturing
        // `user` by reference holds because DoModal returns before Run does.
        shell.OnModal(IDD_MANUAL_COMMAND, [&](FakeDialog& d) {
            user(d);
            // Without this Escape, a script that never closes the dialog would not let DoModal
            // return.
            if (!d.IsEnded())
                d.PressEscape();
        });
        CManualCmdDlg dialog(shell);
        return dialog.DoModal();
    }
};

// One Send case: the text typed, the frame texts the camera should get and the message texts
// expected.
struct SendCase {
    const char* name;
    std::string typed;
    Strings sent;
    Strings messages;
};

// Send frames the text exactly as typed, including empty text, and shows no reply. Up to 22
// characters pass. A 23-character text is refused with an error before anything goes out.
TEST_F(ManualCmdDlgTest, SendPassesTheTextUnchangedAndShowsNoReply) {
    const SendCase cases[] = {
        {"command text", "01FF0117800000", {"01FF0117800000"}, {}},
        {"empty text still framed", "", {""}, {}},
        {"22 characters", "0123456789ABCDEF012345", {"0123456789ABCDEF012345"}, {}},
        {"23 characters: refused before the line",
         "0123456789ABCDEF0123456",
         {},
         {"ERROR - Illegal message size of transmission data. "}},
    };
    for (const SendCase& c : cases) {
        SCOPED_TRACE(c.name);
        sim.Forget();
        shell.ClearMessages();
        Run([&](FakeDialog& d) {
            d.Type(IDC_MANUAL_TRANSMIT, c.typed);
            d.Click(IDC_MANUAL_SEND);
            EXPECT_EQ(d.Text(IDC_MANUAL_RECEIVED), "");
            EXPECT_EQ(d.Text(IDC_MANUAL_TRANSMIT), c.typed); // kept for the next press
        });
        EXPECT_EQ(sim.FrameTexts(), c.sent);
        // For the refused case, the check is for no bytes at all, not just no frame.
        if (c.sent.empty()) {
            EXPECT_EQ(sim.BytesReceived(), 0u);
        }
        EXPECT_EQ(MessageTexts(), c.messages);
    }
}

TEST_F(ManualCmdDlgTest, ReadShowsTheSixReplyCharactersAndSendClearsThem) {
    // The reply to the read holds the bytes AB CD 00, which the dialog shows as the six characters
    // "ABCD00".
    sim.SetRegister(zrsim::Area::Info, 0x05, {0xAB, 0xCD, 0x00});
    Run([&](FakeDialog& d) {
        d.Type(IDC_MANUAL_TRANSMIT, "00FF9005000000");
        d.Click(IDC_MANUAL_READ);
        EXPECT_EQ(sim.FrameTexts(), Strings{"00FF9005000000"});
        EXPECT_EQ(d.Text(IDC_MANUAL_RECEIVED), "ABCD00");

        d.Click(IDC_MANUAL_SEND);
        EXPECT_EQ(sim.FrameTexts().size(), 2u);
        EXPECT_EQ(d.Text(IDC_MANUAL_RECEIVED), "");
    });
    EXPECT_TRUE(shell.Messages().empty());
}

TEST_F(ManualCmdDlgTest, FailedReadLeavesTheReceivedFieldEmpty) {
    Run([&](FakeDialog& d) {
        d.Type(IDC_MANUAL_TRANSMIT, "00FF9005000000");
        d.Click(IDC_MANUAL_READ);
        // The first read succeeds, so the field holds six characters before the failing read.
        EXPECT_EQ(d.Text(IDC_MANUAL_RECEIVED).size(), 6u);
        sim.SetSilent(true);

        d.Click(IDC_MANUAL_READ);

        // A failed read empties the field instead of keeping the earlier reply.
        EXPECT_EQ(d.Text(IDC_MANUAL_RECEIVED), "");
        ASSERT_EQ(shell.Messages().size(), 1u);
        EXPECT_EQ(shell.Messages()[0].icon, zr::MessageIcon::Error);
        EXPECT_EQ(shell.Messages()[0].text.rfind("ERROR - ", 0), 0u);
    });
}

// The program stays usable during a transfer only in the sense that it
// repaints: the user's clicks are held off until the camera has answered.
TEST_F(ManualCmdDlgTest, InputIsBlockedWhileTheCameraIsAskedAndFreeForTheErrorBox) {
    bool blockedDuringBox = true;
    shell.OnMessageBox(
        [&](const zr::ui::MessageRequest&) { blockedDuringBox = shell.IsInputBlocked(); });
    sim.SetSilent(true);
    Run([&](FakeDialog& d) {
        d.Type(IDC_MANUAL_TRANSMIT, "00FF9005000000");
        d.Click(IDC_MANUAL_SEND);
    });
    ASSERT_EQ(shell.Messages().size(), 1u);
    EXPECT_FALSE(blockedDuringBox);
    EXPECT_FALSE(shell.IsInputBlocked());
}

// Exit and Enter end the dialog with kIdOk, and Escape with kIdCancel. The typed command is never
// sent.
TEST_F(ManualCmdDlgTest, ExitEnterEscapeAndTheCloseBoxEndTheDialogWithoutTraffic) {
    const struct {
        const char* name;
        std::function<void(FakeDialog&)> close;
        int result;
    } cases[] = {
        {"Exit", [](FakeDialog& d) { d.Click(IDC_MANUAL_EXIT); }, zr::ui::kIdOk},
        {"Enter", [](FakeDialog& d) { d.PressEnter(); }, zr::ui::kIdOk},
        {"Escape or the close box", [](FakeDialog& d) { d.PressEscape(); }, zr::ui::kIdCancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run([&](FakeDialog& d) {
                      d.Type(IDC_MANUAL_TRANSMIT, "00FF03105A0000");
                      c.close(d);
                  }),
                  c.result);
        EXPECT_EQ(sim.BytesReceived(), 0u);
    }
}

} // namespace
