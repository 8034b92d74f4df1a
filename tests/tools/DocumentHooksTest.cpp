// How the program reaches the tools: the document's Manual Command (the whole
// camera is read again however the dialog closes) and register editor, and
// the Communication Log item of the developer menu, with the program's own
// window parts on the fake seam against the simulated camera.
#include <functional>

#include "CommandIds.h"
#include "MainFrame.h"
#include "ParamTable.h"
#include "RuleWindowParts.h"
#include "StringIds.h"
#include "ToolIds.h"
#include "ToolRig.h"
#include "ZRQ40Doc.h"

using namespace zr::ids;
using zr::ui::fake::FakeDialog;
using Strings = std::vector<std::string>;

namespace {

// The read requests of a whole-camera read, written out from the parameter table.
Strings ReadAllTexts() {
    Strings texts;
    char text[16];
    for (const CameraParamDef& p : g_ParamDefs)
        if (p.flags & PARAM_READABLE) {
            std::snprintf(text, sizeof text, "01FF%02X%02X000000", p.readArea, p.address);
            texts.push_back(text);
        }
    return texts;
}

class DocumentHooksTest : public ToolRig {
protected:
    const zr::WindowParts parts = zr::RuleWindowParts();
};

TEST_F(DocumentHooksTest, ManualCommandReadsTheWholeCameraHoweverItCloses) {
    const struct {
        const char* name;
        std::function<void(FakeDialog&)> close;
    } cases[] = {
        {"Exit", [](FakeDialog& d) { d.Click(IDC_MANUAL_EXIT); }},
        {"Escape or the close box", [](FakeDialog& d) { d.PressEscape(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim.Forget();
        CZRQ40Doc doc(shell, parts);
        std::size_t bytesWhileOpen = 1;
        shell.OnModal(IDD_MANUAL_COMMAND, [&](FakeDialog& d) {
            bytesWhileOpen = sim.BytesReceived();
            c.close(d);
        });

        doc.OnManualCommand();

        EXPECT_EQ(bytesWhileOpen, 0u); // nothing is read while it is open
        EXPECT_EQ(sim.FrameTexts(), ReadAllTexts());
        EXPECT_TRUE(shell.Messages().empty());
    }
}

// A visible editor only gets the focus; a hidden one starts again from its
// opening, with the service enable command and FPGA, TG, 00-1F.
TEST_F(DocumentHooksTest, CommandMenuFocusesAVisibleEditorAndRebuildsAHiddenOne) {
    CZRQ40Doc doc(shell, parts);
    doc.OnCommandMenu();
    FakeDialog* first = shell.FindDialog(IDD_COMMAND_MENU);
    ASSERT_TRUE(first && first->IsWindowVisible());
    EXPECT_EQ(sim.FrameTexts(), Strings{"58EB50380F2074"});
    first->Click(IDC_MODE_EEPROM);
    first->Click(IDC_AREA_CMOS);
    sim.Forget();

    doc.OnCommandMenu();
    EXPECT_EQ(shell.FindDialog(IDD_COMMAND_MENU), first);
    EXPECT_EQ(first->Activations(), 1);
    EXPECT_TRUE(first->IsChecked(IDC_AREA_CMOS));
    EXPECT_EQ(sim.BytesReceived(), 0u);

    first->PressEscape();
    EXPECT_FALSE(first->IsWindowVisible());
    doc.OnCommandMenu();
    FakeDialog* second = shell.FindDialog(IDD_COMMAND_MENU);
    ASSERT_TRUE(second && second->IsWindowVisible());
    EXPECT_EQ(sim.FrameTexts(), Strings{"58EB50380F2074"});
    EXPECT_TRUE(second->IsChecked(IDC_MODE_FPGA));
    EXPECT_TRUE(second->IsChecked(IDC_AREA_TG));
    EXPECT_TRUE(second->IsChecked(IDC_PAGE_FIRST));
}

TEST_F(DocumentHooksTest, CommLogItemFollowsCommandMenuAndShowsTheLogKeptWhileHidden) {
    CMainFrame developer(shell, true);
    parts.addCommunicationLog(shell, developer.Commands(), true);
    const auto items = shell.Frame()->MenuItems(1);
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[4].id, ID_COMMAND_MENU);
    EXPECT_EQ(items[5].id, ID_COMM_LOG);
    EXPECT_EQ(items[5].text, "Communication Log");

    ASSERT_EQ(shell.logWindows.size(), 1u);
    const zr::ui::fake::FakeLogWindow& log = *shell.logWindows[0];
    EXPECT_FALSE(log.IsWindowVisible());
    ASSERT_EQ(theCamera.SendCommand("01FF0117800000"), 0); // logged while hidden
    shell.Frame()->Show();
    ASSERT_TRUE(shell.Frame()->ChooseMenuItem(ID_COMM_LOG));
    EXPECT_TRUE(log.IsWindowVisible());
    EXPECT_EQ(log.LineCount(), 4);
    EXPECT_TRUE(shell.Messages().empty());
}

// Every user has the log in the Help menu, after About; the Interface menu
// keeps its two items.
TEST_F(DocumentHooksTest, CommLogInTheHelpMenuForEveryUser) {
    CMainFrame user(shell, false);
    parts.addCommunicationLog(shell, user.Commands(), false);
    const auto help = shell.Frame()->MenuItems(2);
    ASSERT_EQ(help.size(), 2u);
    EXPECT_EQ(help[0].id, ID_APP_ABOUT);
    EXPECT_EQ(help[1].id, ID_HELP_COMM_LOG);
    EXPECT_EQ(help[1].text, "Communication Log");
    EXPECT_EQ(shell.Frame()->MenuItems(1).size(), 2u);

    ASSERT_EQ(shell.logWindows.size(), 1u);
    ASSERT_EQ(theCamera.SendCommand("01FF0117800000"), 0);
    shell.Frame()->Show();
    ASSERT_TRUE(shell.Frame()->ChooseMenuItem(ID_HELP_COMM_LOG));
    EXPECT_TRUE(shell.logWindows[0]->IsWindowVisible());
    EXPECT_EQ(shell.logWindows[0]->LineCount(), 4);
}

} // namespace
