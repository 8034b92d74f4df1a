// The Select Communication System dialog's rules on the recording fake:
// which controls each choice enables, what the dialog hands back, Browse,
// the ports' devices, and the dialog keyboard's OK and Cancel.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "BoardPortsTemplate.h"
#include "CommPort.h"
#include "PortList.h"
#include "PortsTemplate.h"
#include "SelectCommDlg.h"
#include "SelectCommTemplate.h"
#include "SerialLine.h"
#include "uikit/fake/FakeShell.h"
#ifndef _WIN32
#include "ZrsimChild.h"
#endif

using namespace zr::ids::selectcomm;
using zr::ui::fake::FakeDialog;
using zr::ui::fake::FakeShell;

namespace {

constexpr int kCom3 = IDC_COM1 + 2;
// The RS-232C settings: the baud rate and the device of each COM button.
constexpr int kBaudControls[] = {IDC_BAUD_9600, IDC_BAUD_115200, IDC_BAUD_BOX, IDC_PORTS};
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
        // Ports... too, on Windows as elsewhere: a COM button may open any port.
        for (int id : kBaudControls) {
            EXPECT_TRUE(d.IsEnabled(id)) << id;
            EXPECT_TRUE(d.IsShown(id)) << id;
        }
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

#ifdef _WIN32
// A registered port above COM10 is listed by its name and kept, for COM 1, as
// the path that reaches it.
TEST(SelectCommDlg, PortsMapsComOneToARegisteredPortAboveTen) {
    CCommPort::SetPortDevice(1, zr::SerialLine::DefaultDevice(1)); // as in a fresh process
    FakeShell shell;
    CSelectCommDlg dialog(shell);
    dialog.SetPortLister([] {
        return std::vector<zr::SerialPortEntry>{{"COM3", {}}, {"COM12", {}}};
    });
    shell.OnModal(zr::kPortsTemplate.id, [](FakeDialog& d) {
        using namespace zr::ids::ports;
        EXPECT_EQ(d.Text(IDC_PORTS_PATH), "\\\\.\\COM1");
        EXPECT_EQ(d.ListItems(IDC_PORTS_LIST), (std::vector<std::string>{"COM3", "COM12"}));
        ASSERT_TRUE(d.SelectRow(IDC_PORTS_LIST, 1));
        EXPECT_EQ(d.Text(IDC_PORTS_PATH), "\\\\.\\COM12");
        d.PressEnter();
    });
    RunDialog(shell, dialog, [](FakeDialog& d) {
        EXPECT_TRUE(d.Click(IDC_PORTS));
        EXPECT_EQ(d.Control(IDC_COM1)->toolTip, "\\\\.\\COM12");
        d.PressEscape();
    });
    EXPECT_EQ(shell.Settings().GetString("Ports", "COM1"), "\\\\.\\COM12");
    EXPECT_EQ(CCommPort::PortDevice(1), "\\\\.\\COM12");
    CCommPort::SetPortDevice(1, zr::SerialLine::DefaultDevice(1));
}
#else
// The Ports dialog lists the Linux device tree (/dev/serial/by-id, /sys/class/tty).

// "Ports..." on a device tree of the test's own: /dev/serial/by-id holds a
// zrsim --link, as udev keeps the by-id name of a USB adapter.
class SelectCommPorts : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "zr-ports-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        m_root = pattern;
        std::filesystem::create_directories(m_root / "dev/serial/by-id");
        std::filesystem::create_directories(m_root / "sys/class/tty");
        m_link = (m_root / "dev/serial/by-id/usb-ZR_Simulated_Camera_0001-if00-port0").string();
        m_zrsim = std::make_unique<zrtest::ZrsimChild>(
            ZRSIM_PATH, std::vector<std::string>{"--link", m_link, "--exit-with-parent"});
        ASSERT_TRUE(m_zrsim->Started());
        m_dialog.SetPortLister([this] {
            return zr::ListSerialPorts((m_root / "dev").string(),
                                       (m_root / "sys/class/tty").string());
        });
    }
    void TearDown() override {
        m_zrsim.reset();
        for (unsigned port = 1; port <= 10; ++port)
            CCommPort::SetPortDevice(port, zr::SerialLine::DefaultDevice(port));
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    // Runs the selection dialog: COM `port`, then "Ports..." with `script`
    // playing the user in the Ports dialog; returns the tooltip COM `port`
    // shows afterwards.
    std::string ChoosePort(int port, std::function<void(FakeDialog&)> script) {
        std::string toolTip;
        m_shell.OnModal(zr::kPortsTemplate.id, std::move(script));
        RunDialog(m_shell, m_dialog, [&](FakeDialog& d) {
            EXPECT_TRUE(d.Click(IDC_COM1 + port - 1));
            EXPECT_TRUE(d.Click(IDC_PORTS));
            toolTip = d.Control(IDC_COM1 + port - 1)->toolTip;
            EXPECT_TRUE(d.IsChecked(IDC_COM1 + port - 1)); // the buttons stay as they were
            d.Click(IDC_OPEN);
        });
        return toolTip;
    }

    std::optional<std::string> Setting(int port) {
        return m_shell.Settings().GetString("Ports", "COM" + std::to_string(port));
    }

    std::filesystem::path m_root;
    std::string m_link;
    std::unique_ptr<zrtest::ZrsimChild> m_zrsim;
    FakeShell m_shell;
    CSelectCommDlg m_dialog{m_shell};
};

using namespace zr::ids::ports;

// The by-id name is listed with the device behind it; choosing the row fills
// the path, and OK keeps it for COM 3, which then opens it.
TEST_F(SelectCommPorts, ListsTheLinkedSimulatorAndKeepsTheChoice) {
    const std::string tip = ChoosePort(3, [&](FakeDialog& d) {
        EXPECT_EQ(d.Title(), "Ports - COM 3");
        EXPECT_EQ(d.Text(IDC_PORTS_PATH), "/dev/ttyS2");
        const std::vector<std::string> rows = d.ListItems(IDC_PORTS_LIST);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0], m_link + "  (" + m_zrsim->DevicePath() + ")");
        EXPECT_EQ(d.ListSelection(IDC_PORTS_LIST), -1);
        ASSERT_TRUE(d.SelectRow(IDC_PORTS_LIST, 0));
        EXPECT_EQ(d.Text(IDC_PORTS_PATH), m_link);
        d.PressEnter();
    });
    EXPECT_EQ(tip, m_link);
    EXPECT_EQ(Setting(3), m_link);
    EXPECT_EQ(CCommPort::PortDevice(3), m_link);
    CCommPort port;
    EXPECT_EQ(port.Open(3, 9600, 8, zr::ONESTOPBIT, zr::NOPARITY), 0);
    EXPECT_TRUE(port.IsPortOpen());
}

struct TypedPath {
    const char* name;
    bool ptyPath; // type zrsim's pseudo-terminal, else `typed`
    const char* typed;
    int closeWith;
    bool kept;
};

class SelectCommTypedPaths : public SelectCommPorts,
                             public testing::WithParamInterface<TypedPath> {};

// A path typed in is kept as it is (blanks around it aside); Cancel keeps
// nothing; an empty path gives COM 5 its own device back.
TEST_P(SelectCommTypedPaths, AreKeptAsTyped) {
    const TypedPath& c = GetParam();
    m_shell.Settings().WriteString("Ports", "COM5", "/dev/ttyUSB7");
    CCommPort::SetPortDevice(5, "/dev/ttyUSB7");
    const std::string typed = c.ptyPath ? " " + m_zrsim->DevicePath() + " " : c.typed;
    const std::string expected = c.ptyPath ? m_zrsim->DevicePath() : c.typed;
    const std::string tip = ChoosePort(5, [&](FakeDialog& d) {
        EXPECT_EQ(d.Text(IDC_PORTS_PATH), "/dev/ttyUSB7");
        ASSERT_TRUE(d.Type(IDC_PORTS_PATH, typed));
        if (c.closeWith == IDC_PORTS_OK)
            d.PressEnter();
        else
            d.Click(c.closeWith);
    });
    const std::string device = !c.kept            ? "/dev/ttyUSB7"
                               : expected.empty() ? "/dev/ttyS4"
                                                  : expected;
    EXPECT_EQ(tip, device);
    EXPECT_EQ(CCommPort::PortDevice(5), device);
    EXPECT_EQ(Setting(5), !c.kept            ? std::optional<std::string>("/dev/ttyUSB7")
                          : expected.empty() ? std::nullopt
                                             : std::optional<std::string>(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SelectCommTypedPaths,
    testing::Values(TypedPath{"PseudoTerminal", true, "", IDC_PORTS_OK, true},
                    TypedPath{"Cancelled", false, "/dev/ttyACM0", IDC_PORTS_CANCEL, false},
                    TypedPath{"EmptyIsTheDefault", false, "", IDC_PORTS_OK, true}),
    [](const testing::TestParamInfo<TypedPath>& info) { return std::string(info.param.name); });

// A path typed in selects its row when it is one of the list's; Refresh
// finds a device that came after the dialog opened.
TEST_F(SelectCommPorts, TypingSelectsTheRowAndRefreshFindsNewDevices) {
    const std::string later = (m_root / "dev/serial/by-id/usb-Later-if00").string();
    ChoosePort(1, [&](FakeDialog& d) {
        ASSERT_TRUE(d.Type(IDC_PORTS_PATH, m_link));
        EXPECT_EQ(d.ListSelection(IDC_PORTS_LIST), 0);
        std::filesystem::create_symlink(m_zrsim->DevicePath(), later);
        ASSERT_TRUE(d.Click(IDC_PORTS_REFRESH));
        const std::vector<std::string> rows = d.ListItems(IDC_PORTS_LIST);
        ASSERT_EQ(rows.size(), 1u); // one device, listed under its first by-id name
        EXPECT_EQ(rows[0].rfind(later, 0), 0u) << rows[0];
        EXPECT_EQ(d.ListSelection(IDC_PORTS_LIST), -1);
        ASSERT_TRUE(d.DoubleClickRow(IDC_PORTS_LIST, 0)); // chooses and closes
        EXPECT_TRUE(d.IsEnded());
    });
    EXPECT_EQ(Setting(1), later);
}

#endif // _WIN32

// --- the boards' serial ports ---------------------------------------------------

using namespace zr::ids::boardports;

zr::CameraLinkPort BoardPort(const std::string& library, int width, int port,
                             const std::string& maker = {}, const std::string& name = {}) {
    zr::CameraLinkPort p;
    p.library = library;
    p.width = width;
    p.port = port;
    p.maker = maker;
    p.portName = name;
    return p;
}

constexpr int kOther = zr::kOwnLibraryWidth == 64 ? 32 : 64;

class SelectCommBoardPorts : public ::testing::Test {
protected:
    void SetUp() override {
        m_dialog.SetBoardPortLister([] {
            return std::vector<zr::CameraLinkPort>{
                BoardPort("/opt/boards/clsera.so", zr::kOwnLibraryWidth, 0, "Maker", "A-0"),
                BoardPort("/opt/boards/clsera.so", zr::kOwnLibraryWidth, 1, "Maker", "A-1"),
                BoardPort("/opt/boards/clserold.so", kOther, -1),
                BoardPort("/opt/boards/clserb.so", zr::kOwnLibraryWidth, 0),
            };
        });
    }
    std::optional<int> Stored(const std::string& library) {
        return m_shell.Settings().GetInt("CameraLinkPorts", CSelectCommDlg::LibraryKey(library));
    }

    FakeShell m_shell;
    CSelectCommDlg m_dialog{m_shell};
};

// The chooser lists each port with its library, maker and name; a library of
// the other width is named but cannot be taken. The port taken fills the
// path under Other Factory, shows beside the button, reaches OPEN and is
// kept for its library.
TEST_F(SelectCommBoardPorts, ChosenPortFillsTheLibraryAndIsKept) {
    m_shell.OnModal(zr::kBoardPortsTemplate.id, [](FakeDialog& d) {
        const std::vector<std::string> rows = {
            "/opt/boards/clsera.so  port 0  Maker  A-0",
            "/opt/boards/clsera.so  port 1  Maker  A-1",
            "/opt/boards/clserold.so  (a " + std::to_string(kOther) +
                "-bit library, which this program cannot load)",
            "/opt/boards/clserb.so  port 0  -  -",
        };
        EXPECT_EQ(d.ListItems(IDC_BOARD_PORTS_LIST), rows);
        EXPECT_EQ(d.ListSelection(IDC_BOARD_PORTS_LIST), -1);
        EXPECT_FALSE(d.IsEnabled(IDC_BOARD_PORTS_OK));
        ASSERT_TRUE(d.SelectRow(IDC_BOARD_PORTS_LIST, 2));
        EXPECT_FALSE(d.IsEnabled(IDC_BOARD_PORTS_OK));
        d.PressEnter();
        EXPECT_FALSE(d.IsEnded()) << "the other width's library is not offered";
        ASSERT_TRUE(d.SelectRow(IDC_BOARD_PORTS_LIST, 1));
        EXPECT_TRUE(d.IsEnabled(IDC_BOARD_PORTS_OK));
        d.PressEnter();
    });
    RunDialog(m_shell, m_dialog, [](FakeDialog& d) {
        EXPECT_EQ(d.Text(IDC_BOARD_PORT), "");
        ASSERT_TRUE(d.Click(IDC_BOARD_PORTS));
        EXPECT_TRUE(d.IsChecked(IDC_OTHER_FACTORY));
        EXPECT_TRUE(d.IsEnabled(IDC_DLL_PATH));
        EXPECT_EQ(d.Text(IDC_DLL_PATH), "/opt/boards/clsera.so");
        EXPECT_EQ(d.Text(IDC_BOARD_PORT), "Port 1");
        d.Click(IDC_OPEN);
    });
    EXPECT_EQ(m_dialog.m_nCommType, 1);
    EXPECT_EQ(m_dialog.ChosenLibrary(), "/opt/boards/clsera.so");
    EXPECT_EQ(m_dialog.m_nSerialIndex, 1);
    EXPECT_EQ(Stored("/opt/boards/clsera.so"), 1);
}

// A kept port comes back when its library is chosen again, and only then:
// at start the dialog is on COM 1 as always.
TEST_F(SelectCommBoardPorts, KeptPortComesBackWithItsLibrary) {
    m_shell.Settings().WriteInt("CameraLinkPorts", "%2Fopt%2Fboards%2Fclserb.so", 3);
    RunDialog(m_shell, m_dialog, [](FakeDialog& d) {
        EXPECT_TRUE(d.IsChecked(IDC_COM1));
        EXPECT_EQ(d.Text(IDC_DLL_PATH), "");
        EXPECT_EQ(d.Text(IDC_BOARD_PORT), "");
        ASSERT_TRUE(d.Click(IDC_OTHER_FACTORY));
        EXPECT_EQ(d.Text(IDC_BOARD_PORT), "Port 0");
        ASSERT_TRUE(d.Type(IDC_DLL_PATH, "/opt/boards/clserb.so"));
        EXPECT_EQ(d.Text(IDC_BOARD_PORT), "Port 3");
        ASSERT_TRUE(d.Click(kCom3));
        EXPECT_EQ(d.Text(IDC_BOARD_PORT), "");
        ASSERT_TRUE(d.Click(IDC_OTHER_FACTORY));
        EXPECT_EQ(d.Text(IDC_BOARD_PORT), "Port 3");
        d.Click(IDC_OPEN);
    });
    EXPECT_EQ(m_dialog.m_nSerialIndex, 3);

    // The chooser opens on the port kept; Cancel changes nothing.
    m_shell.OnModal(zr::kBoardPortsTemplate.id, [](FakeDialog& d) {
        EXPECT_EQ(d.ListSelection(IDC_BOARD_PORTS_LIST), -1) << "port 3 is not listed";
        d.PressEscape();
    });
    CSelectCommDlg again(m_shell);
    RunDialog(m_shell, again, [](FakeDialog& d) {
        ASSERT_TRUE(d.Click(IDC_OTHER_FACTORY));
        ASSERT_TRUE(d.Type(IDC_DLL_PATH, "/opt/boards/clserb.so"));
        ASSERT_TRUE(d.Click(IDC_BOARD_PORTS));
        EXPECT_EQ(d.Text(IDC_BOARD_PORT), "Port 3");
        d.Click(IDC_OPEN);
    });
    EXPECT_EQ(again.m_nSerialIndex, 3);
}

TEST(SelectCommLibraryKey, PercentEncodesTheSeparatorsAndThePercent) {
    EXPECT_EQ(CSelectCommDlg::LibraryKey("/opt/a%b/clser.so"), "%2Fopt%2Fa%25b%2Fclser.so");
    EXPECT_EQ(CSelectCommDlg::LibraryKey("C:\\Boards\\clser_w64.dll"),
              "C:%5CBoards%5Cclser_w64.dll");
    EXPECT_EQ(CSelectCommDlg::LibraryKey("clserx.dll"), "clserx.dll");
}

#ifndef _WIN32
// The makers' libraries are looked for in the libraries' folders before the
// loader searches for them.
TEST(SelectCommMakers, LibrariesAreFoundInTheLibrariesFoldersFirst) {
    FakeShell shell;
    CSelectCommDlg dialog(shell);
    dialog.m_nPortSel = CSelectCommDlg::kEuresys;
    EXPECT_EQ(dialog.ChosenLibrary(), "clseremc.so");
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zr-makers-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "clseremc.so") << "board";
    ::setenv("CLSERIALPATH", dir.c_str(), 1);
    EXPECT_EQ(dialog.ChosenLibrary(), (dir / "clseremc.so").string());
    dialog.m_nPortSel = CSelectCommDlg::kMatrox;
    EXPECT_EQ(dialog.ChosenLibrary(), "clsermtx.so");
    ::unsetenv("CLSERIALPATH");
    std::filesystem::remove_all(dir);
}
#endif

} // namespace
