// The Select Communication System dialog's rules on the recording fake:
// which controls each choice enables, what the dialog hands back, Browse,
// the ports' devices, and the dialog keyboard's OK and Cancel.
#include <gtest/gtest.h>

#include "CommPort.h"
#include "SelectCommDlg.h"
#include "SelectCommTemplate.h"
#include "uikit/fake/FakeShell.h"

using namespace zr::ids::selectcomm;
using zr::ui::fake::FakeDialog;
using zr::ui::fake::FakeShell;

namespace {

constexpr int kCom3 = IDC_COM1 + 2;
constexpr int kBaudControls[] = {IDC_BAUD_9600, IDC_BAUD_115200, IDC_BAUD_BOX};
constexpr int kPathControls[] = {IDC_DLL_PATH, IDC_DLL_LABEL, IDC_BROWSE};

// Runs the dialog with `script` playing the user.
void RunDialog(FakeShell& shell, CSelectCommDlg& dialog, std::function<void(FakeDialog&)> script) {
    shell.OnModal(zr::kSelectCommTemplate.id, std::move(script));
    dialog.DoModal();
}

TEST(SelectCommDlg, OpensWithComOneAnd9600AndThePathDisabled) {
    FakeShell shell;
    CSelectCommDlg dialog(shell);
    RunDialog(shell, dialog, [](FakeDialog& d) {
        EXPECT_EQ(d.CheckedRadio(IDC_COM1), IDC_COM1);
        EXPECT_EQ(d.CheckedRadio(IDC_BAUD_9600), IDC_BAUD_9600);
        for (int id : kPathControls)
            EXPECT_FALSE(d.IsEnabled(id)) << id;
#ifdef _WIN32
        EXPECT_EQ(d.Text(IDC_DLL_LABEL), ".dll");
#else
        EXPECT_EQ(d.Text(IDC_DLL_LABEL), ".so");
#endif
        for (int id : kBaudControls)
            EXPECT_TRUE(d.IsEnabled(id)) << id;
        d.PressEscape();
    });
    EXPECT_FALSE(dialog.m_bOpen);
}

struct Choice {
    const char* name;
    std::vector<int> clicks;
    int commType, portSel, baudSel;
    bool baudEnabled, pathEnabled;
};

class SelectCommChoices : public testing::TestWithParam<Choice> {};

// The last button clicked decides; the port buttons form one group.
TEST_P(SelectCommChoices, LastClickDecides) {
    const Choice& c = GetParam();
    FakeShell shell;
    CSelectCommDlg dialog(shell);
    RunDialog(shell, dialog, [&c](FakeDialog& d) {
        for (int id : c.clicks)
            ASSERT_TRUE(d.Click(id)) << id;
        for (int id : kBaudControls)
            EXPECT_EQ(d.IsEnabled(id), c.baudEnabled) << id;
        for (int id : kPathControls)
            EXPECT_EQ(d.IsEnabled(id), c.pathEnabled) << id;
        int checkedPorts = 0;
        for (int id = IDC_COM1; id <= IDC_COM10; ++id)
            checkedPorts += d.IsChecked(id);
        for (int id : {IDC_EURESYS, IDC_MATROX, IDC_OTHER_FACTORY})
            checkedPorts += d.IsChecked(id);
        EXPECT_EQ(checkedPorts, 1);
        d.Click(IDC_OPEN);
    });
    EXPECT_TRUE(dialog.m_bOpen);
    EXPECT_EQ(dialog.m_nCommType, c.commType);
    EXPECT_EQ(dialog.m_nPortSel, c.portSel);
    EXPECT_EQ(dialog.m_nBaudSel, c.baudSel);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, SelectCommChoices,
    testing::Values(
        Choice{"Com3", {kCom3}, 0, 2, 0, true, false},
        Choice{"Com10At115200", {IDC_COM10, IDC_BAUD_115200}, 0, 9, 1, true, false},
        Choice{"Euresys", {IDC_EURESYS}, 1, 10, 0, false, false},
        Choice{"Matrox", {IDC_MATROX}, 1, 11, 0, false, false},
        Choice{"OtherFactory", {IDC_OTHER_FACTORY}, 1, 12, 0, false, true},
        Choice{"EuresysThenCom3", {IDC_EURESYS, kCom3}, 0, 2, 0, true, false},
        Choice{"OtherFactoryThenMatrox", {IDC_OTHER_FACTORY, IDC_MATROX}, 1, 11, 0, false, false}),
    [](const testing::TestParamInfo<Choice>& info) { return std::string(info.param.name); });

struct Closing {
    const char* name;
    std::function<void(FakeDialog&)> close;
    bool open;
};

class SelectCommClosing : public testing::TestWithParam<Closing> {};

// Enter (the dialog keyboard's OK) is OPEN; CANCEL, Esc and the close box are not.
TEST_P(SelectCommClosing, EndsTheDialog) {
    FakeShell shell;
    CSelectCommDlg dialog(shell);
    FakeDialog* seen = nullptr;
    RunDialog(shell, dialog, [&](FakeDialog& d) {
        seen = &d;
        d.Click(kCom3);
        GetParam().close(d);
    });
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->IsEnded());
    EXPECT_EQ(dialog.m_bOpen, GetParam().open);
    EXPECT_EQ(dialog.m_nPortSel,
              GetParam().open ? 2 : 0); // fields come from the controls on OPEN only
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SelectCommClosing,
    testing::Values(Closing{"OpenButton", [](FakeDialog& d) { d.Click(IDC_OPEN); }, true},
                    Closing{"Enter", [](FakeDialog& d) { d.PressEnter(); }, true},
                    Closing{"CancelButton", [](FakeDialog& d) { d.Click(IDC_CANCEL); }, false},
                    Closing{"EscOrCloseBox", [](FakeDialog& d) { d.PressEscape(); }, false}),
    [](const testing::TestParamInfo<Closing>& info) { return std::string(info.param.name); });

// Browse fills the path and leaves "Other Factory" chosen.
TEST(SelectCommDlg, BrowseFillsThePath) {
    FakeShell shell;
    const std::string library = "/opt/grabber/libframegrabber.so";
    shell.AnswerNextFilePrompt(library);
    CSelectCommDlg dialog(shell);
    RunDialog(shell, dialog, [&](FakeDialog& d) {
        d.Click(IDC_OTHER_FACTORY);
        d.Click(IDC_BROWSE);
        EXPECT_EQ(d.Text(IDC_DLL_PATH), library);
        EXPECT_TRUE(d.IsChecked(IDC_OTHER_FACTORY));
        EXPECT_TRUE(d.IsEnabled(IDC_BROWSE));
        d.Click(IDC_OPEN);
    });
    ASSERT_EQ(shell.FilePrompts().size(), 1u);
    const zr::ui::FilePromptRequest& asked = shell.FilePrompts().front();
    EXPECT_EQ(asked.title, "OPEN DLL FILE");
    ASSERT_EQ(asked.filters.size(), 2u);
    EXPECT_EQ(asked.filters[0].name, "shared library (*.so)");
    EXPECT_EQ(asked.filters[1].name, "all file (*.*)");
    EXPECT_FALSE(asked.ownedByMainWindow);
    EXPECT_EQ(dialog.m_nCommType, 1);
    EXPECT_EQ(dialog.m_nPortSel, 12);
    EXPECT_EQ(dialog.m_strDllPath, library);
}

// A cancelled Browse keeps what was typed.
TEST(SelectCommDlg, CancelledBrowseKeepsTheTypedPath) {
    FakeShell shell;
    CSelectCommDlg dialog(shell);
    RunDialog(shell, dialog, [](FakeDialog& d) {
        d.Click(IDC_OTHER_FACTORY);
        d.Type(IDC_DLL_PATH, "libtyped.so");
        d.Click(IDC_BROWSE);
        EXPECT_EQ(d.Text(IDC_DLL_PATH), "libtyped.so");
        d.Click(IDC_OPEN);
    });
    EXPECT_EQ(dialog.m_strDllPath, "libtyped.so");
}

// Each COM button names the device it opens.
TEST(SelectCommDlg, ComButtonsShowTheirDevice) {
    CCommPort::SetPortDevice(4, "/dev/ttyUSB0");
    FakeShell shell;
    CSelectCommDlg dialog(shell);
    RunDialog(shell, dialog, [](FakeDialog& d) {
        EXPECT_EQ(d.Control(IDC_COM1 + 3)->toolTip, "/dev/ttyUSB0");
        EXPECT_EQ(d.Control(IDC_COM1 + 4)->toolTip, CCommPort::PortDevice(5));
        d.PressEscape();
    });
}

} // namespace
