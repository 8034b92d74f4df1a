// The main frame's rules on the recording fake: the developer gate, the
// status bar's texts, the file and camera commands, and the two engineering
// commands of the developer mode.
#include <gtest/gtest.h>

#include "AboutTemplate.h"
#include "AppOnFake.h"
#include "CommandIds.h"
#include "DeveloperGate.h"
#include "PanelTemplate.h"
#include "PortList.h"
#include "StringIds.h"
#include "ZrVersion.h"

using namespace apptest;
using namespace zr::ids;

namespace {

const std::vector<std::string> kDeveloperInterface = {
    "Manual Command...", "&Read From Camera\tCtrl+R", "&Write To Camera\tCtrl+W", "-",
    "Command Menu "};
const std::vector<std::string> kNormalInterface = {"&Read From Camera\tCtrl+R",
                                                   "&Write To Camera\tCtrl+W"};

struct Gate {
    const char* argv0;
    bool developer;
};

class DeveloperGate : public testing::TestWithParam<Gate> {};

TEST_P(DeveloperGate, DecidesTheInterfaceMenu) {
    FakeShell shell;
    CMainFrame frame(shell, zr::IsDeveloperProgramName(GetParam().argv0));
    EXPECT_EQ(MenuTexts(*shell.Frame(), CMainFrame::kInterfacePopup),
              GetParam().developer ? kDeveloperInterface : kNormalInterface);
}

INSTANTIATE_TEST_SUITE_P(
    Names, DeveloperGate,
    testing::Values(Gate{"zr-vt300dlc", false}, Gate{"ZRQ40 service access", true},
                    Gate{"/opt/zr/zrq40 SERVICE Access.exe", true},
                    Gate{"C:\\Program Files\\ZR\\ZRQ40 Service Access.EXE", true},
                    Gate{"ZRQ40 service access2", false},
                    Gate{"/ZRQ40 service access/zr-vt300dlc", false}));

// Every user gets the communication log; it is told the developer mode.
TEST(Frame, CommunicationLogForEveryUser) {
    for (bool developer : {false, true}) {
        AppOnFake f;
        ASSERT_TRUE(f.Start({developer ? "ZRQ40 service access" : "zr-vt300dlc"}));
        EXPECT_EQ(f.parts.commLogsAdded, 1);
        EXPECT_EQ(f.parts.commLogDeveloper, developer);
    }
}

// Progress while the write runs, "Ready" once idle, the channel beside it
// (COM 1 is mapped to the simulated camera's device, so the pane names it and
// widens to it), a highlighted item's prompt until the next idle step.
TEST(Frame, StatusBarTexts) {
    AppOnFake f;
    ASSERT_TRUE(f.Start());
    f.shell.RunIdle();
    EXPECT_EQ(f.Frame().StatusText(zr::ui::kMessagePane), "Ready");
    const std::string channel = zr::PortDisplayName(f.camera.DevicePath()) + " 9600";
    EXPECT_EQ(f.Frame().StatusText(zr::ui::kChannelPane), channel);
    EXPECT_EQ(f.Frame().PaneSizingText(zr::ui::kChannelPane), channel);

    ASSERT_TRUE(f.Frame().ChooseMenuItem(ID_WRITE_TO_CAMERA));
    const std::vector<std::string>& history = f.Frame().StatusHistory();
    EXPECT_NE(std::find(history.begin(), history.end(), "Sending Data Bit data to camera..."),
              history.end());
    f.shell.RunIdle();
    EXPECT_EQ(f.Frame().StatusText(zr::ui::kMessagePane), "Ready");

    f.Frame().HighlightMenuItem(ID_READ_FROM_CAMERA);
    EXPECT_EQ(f.Frame().StatusText(zr::ui::kMessagePane), "Read Every Camera Data From Camera");
    f.shell.RunIdle();
    EXPECT_EQ(f.Frame().StatusText(zr::ui::kMessagePane), "Ready");

    theCamera.Close();
    f.shell.RunIdle();
    EXPECT_EQ(f.Frame().StatusText(zr::ui::kChannelPane), " ?");
}

// Save of an untitled document and Open ask for a name; New asks to save a
// modified document first, and "No" leaves an unmodified new one.
TEST(Frame, FileCommands) {
    AppOnFake f;
    ASSERT_TRUE(f.Start());
    f.Frame().Command(ID_FILE_SAVE);
    f.Frame().Command(ID_FILE_OPEN);
    ASSERT_EQ(f.shell.FilePrompts().size(), 2u);
    EXPECT_EQ(f.shell.FilePrompts()[0].title, "Save As");
    EXPECT_EQ(f.shell.FilePrompts()[0].initialName, "Untitled.zr");
    EXPECT_EQ(f.shell.FilePrompts()[1].title, "Open");
    EXPECT_EQ(f.shell.FilePrompts()[1].filters.front().name, "ZR-VT300DLC Files (*.zr)");
    // Both offer the settings files alike.
    for (const zr::ui::FilePromptRequest& asked : f.shell.FilePrompts()) {
        SCOPED_TRACE(asked.title);
        ASSERT_EQ(asked.filters.size(), 2u);
        EXPECT_EQ(asked.filters[0].pattern, "*.zr");
        EXPECT_EQ(asked.filters[1].name, "All Files (*.*)");
        EXPECT_EQ(asked.defaultExtension, "zr");
    }

    f.Doc().SetModifiedFlag();
    f.Frame().Command(ID_FILE_NEW);
    EXPECT_EQ(f.MessageTexts(), std::vector<std::string>{"Save changes to Untitled?"});
    EXPECT_EQ(f.shell.Messages().front().buttons, zr::ui::MessageButtons::YesNoCancel);
    EXPECT_FALSE(f.Doc().IsModified());
}

// Commands nothing handles (the edit keys' accelerators) do nothing.
TEST(Frame, UnhandledCommandsDoNothing) {
    AppOnFake f;
    ASSERT_TRUE(f.Start());
    for (int id :
         {ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_PASTE, ID_EDIT_UNDO, ID_NEXT_PANE, ID_PREV_PANE})
        f.Frame().Command(id);
    EXPECT_TRUE(f.camera.Commands().empty());
    EXPECT_TRUE(f.shell.Messages().empty());
    EXPECT_FALSE(f.Doc().IsModified());
}

// Ctrl+R and the menu item read the whole camera; the close box asks to save.
TEST(Frame, ReadAccelAndCloseGuard) {
    AppOnFake f;
    ASSERT_TRUE(f.Start());
    f.Frame().Command(ID_READ_FROM_CAMERA_ACCEL);
    EXPECT_EQ(f.camera.Commands().size(), 42u);
    EXPECT_TRUE(f.Doc().IsModified());
    f.shell.AnswerNextMessage(zr::ui::MessageAnswer::Cancel);
    f.Frame().CloseBox();
    EXPECT_TRUE(f.Frame().IsVisible());
    f.Frame().Command(ID_APP_EXIT); // answered No
    EXPECT_TRUE(f.Frame().IsClosed());
}

// However the dialog closes, the camera is read again.
TEST(Frame, ManualCommandReadsTheCameraAfterwards) {
    AppOnFake f;
    ASSERT_TRUE(f.Start({"ZRQ40 service access"}));
    ASSERT_TRUE(f.Frame().ChooseMenuItem(ID_MANUAL_COMMAND));
    EXPECT_EQ(f.parts.manualCommandRuns, 1);
    EXPECT_EQ(f.camera.Commands().size(), 42u);
}

// A visible register editor is only brought forward; a closed one is built anew.
TEST(Frame, CommandMenuOpensOnce) {
    AppOnFake f;
    ASSERT_TRUE(f.Start({"ZRQ40 service access"}));
    ASSERT_TRUE(f.Frame().ChooseMenuItem(ID_COMMAND_MENU));
    ASSERT_TRUE(f.Frame().ChooseMenuItem(ID_COMMAND_MENU));
    EXPECT_EQ(f.parts.commandMenusBuilt, 1);
    EXPECT_EQ(f.parts.commandMenuActivations, 1);
    f.parts.commandMenuVisible = false; // closed by the user
    ASSERT_TRUE(f.Frame().ChooseMenuItem(ID_COMMAND_MENU));
    EXPECT_EQ(f.parts.commandMenusBuilt, 2);
    EXPECT_TRUE(f.Doc().CommandMenuDialog()->IsWindowVisible());
}

// The box names this build: version, platform and toolkit; the Windows
// versions of its old text only on Windows.
TEST(Frame, AboutShowsTheBuildAndEndsOnOk) {
    AppOnFake f;
    ASSERT_TRUE(f.Start());
    bool ended = false;
    std::string text, version;
    f.shell.OnModal(100, [&](FakeDialog& d) {
        text = d.Text(zr::ids::about::IDC_ABOUT_TEXT);
        version = d.Text(zr::ids::about::IDC_ABOUT_VERSION);
        d.Click(1);
        ended = d.IsEnded();
    });
    ASSERT_TRUE(f.Frame().ChooseMenuItem(ID_APP_ABOUT));
    EXPECT_TRUE(ended);
    EXPECT_EQ(f.shell.ModalRuns().back(), 100);
    EXPECT_EQ(version, "Version " ZR_VERSION " (" ZR_BUILD_PLATFORM ")\nFake toolkit 1.0");
    EXPECT_NE(text.find("ZR-VT300DLC Remote"), std::string::npos) << text;
    EXPECT_NE(text.find("Ver. 0.1.0.0"), std::string::npos) << text;
#ifdef _WIN32
    EXPECT_NE(text.find("For Windows XP/2000/NT/Me/98"), std::string::npos) << text;
#else
    EXPECT_EQ(text.find("Windows"), std::string::npos) << text;
#endif
}

} // namespace

// The frame's size for the control panel, on a fake display: the form is
// 359 dialog units wide, the GAIN box 108 high at 161.
struct Fit {
    const char* name;
    bool withForm;
    int dpi, baseX, baseY;
    int chromeWidth, chromeHeight, statusBar;
    int workWidth, workHeight;
    int width, height; // expected
};

class FrameFit : public testing::TestWithParam<Fit> {};

TEST_P(FrameFit, KeepsTheStandardSizeWhileTheFormFits) {
    const Fit& c = GetParam();
    FakeShell shell;
    shell.SetFrameMetrics(
        {c.dpi, c.chromeWidth, c.chromeHeight, c.statusBar, c.workWidth, c.workHeight});
    shell.SetDialogBaseUnits(c.baseX, c.baseY);
    CMainFrame frame(shell, false);
    struct : zr::ui::IDialogEvents {
        void OnCommand(int, zr::ui::Notify) override {}
    } events;
    std::unique_ptr<zr::ui::IDialog> form;
    if (c.withForm) {
        form = frame.Frame().CreateFormView(zr::kPanelTemplate, events);
        frame.FitToFormView();
    }
    EXPECT_EQ(CMainFrame::Size(shell.Frame()->Width(), shell.Frame()->Height()),
              CMainFrame::Size(c.width, c.height));
}

// 6 x 13 base units put the form's right edge at 539 px and the GAIN box's
// bottom at 262 + 176 = 438 px (not at 269 units' 437); 9 x 19 at 808 and
// 639; 12 x 26 at 1077 and 874.
INSTANTIATE_TEST_SUITE_P(
    Displays, FrameFit,
    testing::Values(
        Fit{"FitsAt96", true, 96, 6, 13, 16, 38, 20, 1280, 984, 660, 500},
        Fit{"FitsExactly", true, 96, 6, 13, 16, 40, 22, 1280, 984, 660, 500},
        Fit{"TallerBarsGrowTheHeightOnly", true, 96, 6, 13, 16, 50, 22, 1280, 984, 660, 510},
        Fit{"FitsAt144", true, 144, 9, 19, 24, 57, 30, 1920, 1400, 990, 750},
        Fit{"LargerFontGrowsBoth", true, 144, 12, 26, 24, 57, 30, 1920, 1400, 1101, 961},
        Fit{"CappedAtTheWorkArea", true, 144, 12, 26, 24, 57, 30, 1024, 900, 1024, 900},
        Fit{"NeverBelowTheStandardSize", true, 96, 6, 13, 16, 50, 22, 640, 480, 660, 500},
        Fit{"StandardBeforeTheForm", false, 144, 12, 26, 24, 57, 30, 1920, 1400, 990, 750}),
    [](const testing::TestParamInfo<Fit>& info) { return std::string(info.param.name); });

// The program fits its frame once the panel is in it, before showing it.
TEST(Frame, ProgramFitsTheFrameToThePanel) {
    AppOnFake f;
    f.realParts = true;
    f.shell.SetFrameMetrics({96, 16, 50, 22, 1280, 984});
    ASSERT_TRUE(f.Start());
    EXPECT_TRUE(f.Frame().IsVisible());
    EXPECT_EQ(f.Frame().Width(), 660);
    EXPECT_EQ(f.Frame().Height(), 510);
}
