// The Win32 main frame and what the program keeps in the system: menu 128
// and its accelerators from the menu data, the status bar, the recent files,
// the registry store, one program per session and the .zr type.
#include <gtest/gtest.h>

#include "Win32Shell.h"

#include <commctrl.h>

#include <atomic>
#include <thread>

#include "FileAssociation.h"
#include "MenuBuilder.h"
#include "ProgramWindows.h"
#include "Win32Frame.h"

namespace {

using namespace zr;
using namespace zr::win32;

// FrameEvents records each command id in the order it arrives and keeps the last list of dropped
// paths. Tests can then compare the exact sequence the frame delivered, or check that no drop came
// in.
struct FrameEvents : ui::IFrameEvents {
    void OnCommand(int id) override { commands.push_back(id); }
    void OnDropFiles(const std::vector<std::string>& paths) override { dropped = paths; }
    std::vector<int> commands;
    std::vector<std::string> dropped;
};

// The panel form view needs an events object, and none of the tests below look at its commands, so
// every one is ignored.
struct NoDialogEvents : ui::IDialogEvents {
    void OnCommand(int, ui::Notify) override {}
};

// Before each test the fixture builds a shown frame with the panel form inside it. Tests reach the
// native windows through Frame() and StatusBarWindow().
class MainFrame : public ::testing::Test {
protected:
    // The frame must exist before CreateFormView can place the form in it. Show followed by Pump
    // drains the creation, sizing and paint messages, so each test starts from a settled window.
    void SetUp() override {
        frame = shell.CreateFrame(events);
        form = frame->CreateFormView(kPanelTemplate, formEvents);
        frame->Show();
        Pump();
    }
    // The queue is drained through shell.Dispatch rather than DispatchMessageW, so the shell's
    // accelerator and dialog handling see every message. PeekMessageW never waits, so Pump returns
    // as soon as the queue is empty.
    void Pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            shell.Dispatch(msg);
    }
    // The static_cast holds only while the shell's CreateFrame hands back a Win32Frame.
    HWND Frame() const { return static_cast<Win32Frame&>(*frame).Handle(); }
    HWND StatusBarWindow() const { return GetDlgItem(Frame(), ids::ID_STATUS_BAR); }

    // FindProgramWindows is later given this same name, and Frame() must be the only window it
    // finds under it.
    Win32Shell shell{L"ZR-VT300DLC.TestFrame"};
    FrameEvents events;
    NoDialogEvents formEvents;
    std::unique_ptr<ui::IFrame> frame;
    std::unique_ptr<ui::IDialog> form;
};

// Each popup of kMainMenu is compared with the built menu, position by position. A separator shows
// as id 0. Any other item carries its command and text, and is enabled exactly when its data lacks
// kMenuItemGrayed.
TEST_F(MainFrame, MenuHoldsTheMenuDataItemForItem) {
    for (int popup = 0; popup < static_cast<int>(std::size(kMainMenu)); ++popup) {
        const auto items = frame->MenuItems(popup);
        const auto& data = kMainMenu[popup].items;
        // Streaming the popup index makes a size mismatch name the popup that failed.
        ASSERT_EQ(items.size(), data.size()) << popup;
        for (std::size_t i = 0; i < data.size(); ++i) {
            SCOPED_TRACE(i);
            if (data[i].flags & kMenuItemSeparator) {
                EXPECT_EQ(items[i].id, 0);
                continue;
            }
            EXPECT_EQ(items[i].id, data[i].command);
            EXPECT_EQ(items[i].text, data[i].text);
            EXPECT_EQ(items[i].enabled, !(data[i].flags & kMenuItemGrayed));
        }
    }
}

// What the frame is fitted with is what the window shows: a control of the
// form where the dialog manager put it, the chrome and the status bar as
// they stand around the client area.
TEST_F(MainFrame, MeasuresAreTheWindowsOwn) {
    HWND formWindow = static_cast<Win32UiDialog&>(*form).Native().Handle();
    // Each control's template entry is looked up by id. Its dialog-unit rectangle, converted by
    // FormViewPixels, must equal where the window actually sits inside the form.
    for (int id : {ids::panel::IDC_GAIN_BOX, ids::panel::IDC_DEFECT_BOX}) {
        const ControlTemplate* control = nullptr;
        for (const ControlTemplate& c : kPanelTemplate.controls)
            if (c.id == id)
                control = &c;
        ASSERT_NE(control, nullptr);
        RECT placed;
        GetWindowRect(GetDlgItem(formWindow, id), &placed);
        // Passing two points converts both corners of the RECT from screen to form client
        // coordinates. Width and height are then right minus left and bottom minus top.
        MapWindowPoints(nullptr, formWindow, reinterpret_cast<POINT*>(&placed), 2);
        EXPECT_EQ(frame->FormViewPixels({control->x, control->y, control->cx, control->cy}),
                  (ui::SurfaceRect{placed.left, placed.top, placed.right - placed.left,
                                   placed.bottom - placed.top}))
            << id;
    }
    // Resize sets the outer size, so chrome is what the client area lacks. For example, a client
    // area 684 wide gives a chrome width of 700 - 684 = 16.
    frame->Resize(700, 560);
    Pump();
    const ui::FrameMetrics metrics = frame->Metrics();
    RECT client, bar;
    GetClientRect(Frame(), &client);
    GetWindowRect(StatusBarWindow(), &bar);
    EXPECT_EQ(metrics.chromeWidth, 700 - client.right);
    EXPECT_EQ(metrics.chromeHeight, 560 - client.bottom);
    // The caption height alone would fail this check, because the menu bar also sits outside the
    // client area.
    EXPECT_GT(metrics.chromeHeight, GetSystemMetrics(SM_CYCAPTION)); // the menu bar too
    EXPECT_EQ(metrics.statusBarHeight, bar.bottom - bar.top);
    EXPECT_GT(metrics.statusBarHeight, 0);
    RECT work;
    // The work area is the desktop without its taskbars, and the frame must report exactly that
    // size.
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(metrics.workAreaWidth, work.right - work.left);
    EXPECT_EQ(metrics.workAreaHeight, work.bottom - work.top);
}

// The key is posted to the edit's own window, not to the frame. The check passes only if Dispatch
// applies the frame's accelerators to messages bound for child controls, and exactly one command
// must result.
TEST_F(MainFrame, AnAcceleratorKeyInAnEditOfTheFormIsTheFramesCommand) {
    HWND edit = GetDlgItem(static_cast<Win32UiDialog&>(*form).Native().Handle(),
                           ids::panel::IDC_SERIAL_EDIT);
    ASSERT_NE(edit, nullptr);
    PostMessageW(edit, WM_KEYDOWN, VK_F6, 0);
    Pump();
    EXPECT_EQ(events.commands, std::vector<int>{ids::ID_NEXT_PANE});
}

TEST_F(MainFrame, AMenuCommandReachesTheRule) {
    // SendMessageW runs the frame's handler before it returns, so no Pump is needed before the
    // check.
    SendMessageW(Frame(), WM_COMMAND, MAKEWPARAM(ids::ID_APP_ABOUT, 0), 0);
    EXPECT_EQ(events.commands, std::vector<int>{ids::ID_APP_ABOUT});
}

TEST_F(MainFrame, TheChannelPaneKeepsItsWidthAndTheMessagePaneTakesTheRest) {
    frame->SetStatusText(ui::kMessagePane, "Sending Trigger Polarity data to camera...");
    frame->SetStatusText(ui::kChannelPane, "COM10");
    EXPECT_EQ(frame->StatusText(ui::kMessagePane), "Sending Trigger Polarity data to camera...");
    EXPECT_EQ(frame->StatusText(ui::kChannelPane), "COM10");

    // The message pane's width is the right edge of part 0. The channel pane's width is whatever
    // remains of the bar's client width.
    auto panes = [&] {
        int parts[2] = {};
        SendMessageW(StatusBarWindow(), SB_GETPARTS, 2, reinterpret_cast<LPARAM>(parts));
        RECT bar;
        GetClientRect(StatusBarWindow(), &bar);
        return std::pair{parts[0], bar.right - parts[0]};
    };
    frame->Resize(660, 500);
    Pump();
    const auto [message, channel] = panes();
    frame->Resize(800, 500);
    Pump();
    const auto [widerMessage, sameChannel] = panes();
    EXPECT_EQ(sameChannel, channel);
    // Growing the window by 140 pixels, from 660 to 800, must widen only the message pane, and by
    // exactly those 140 pixels.
    EXPECT_EQ(widerMessage - message, 140);
    // As wide as "COM8" at least.
    HDC dc = GetDC(StatusBarWindow());
    // A fresh DC starts with a default font. Selecting the font the bar reports through WM_GETFONT
    // makes the measurement match the pane's text.
    SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(StatusBarWindow(), WM_GETFONT, 0, 0)));
    SIZE text{};
    GetTextExtentPoint32W(dc, L"COM8", 4, &text);
    ReleaseDC(StatusBarWindow(), dc);
    EXPECT_GE(channel, text.cx);
}

TEST_F(MainFrame, RecentFilesTakeThePlaceOfTheGrayedItemAndGiveItBack) {
    // The "&" in "R&D" would otherwise mark a mnemonic, so the menu text doubles it to "&&". The
    // "&1" number prefix keeps its single ampersand.
    frame->SetRecentFiles({"C:\\R&D\\a.zr", "C:\\cam\\b.zr"});
    auto file = frame->MenuItems(0);
    // The recent files start at index 4 of the File popup, where the grayed placeholder stands.
    // They take ids ID_FILE_MRU_FIRST and the id after it.
    ASSERT_GE(file.size(), 6u);
    EXPECT_EQ(file[4],
              (ui::MenuItemState{ids::ID_FILE_MRU_FIRST, "&1 C:\\R&&D\\a.zr", true, false}));
    EXPECT_EQ(file[5],
              (ui::MenuItemState{ids::ID_FILE_MRU_FIRST + 1, "&2 C:\\cam\\b.zr", true, false}));
    EXPECT_EQ(file[6].id, 0); // the separator before Exit

    // An empty list brings the popup back to its data size, with the disabled "Recent File"
    // placeholder again at index 4.
    frame->SetRecentFiles({});
    file = frame->MenuItems(0);
    EXPECT_EQ(file.size(), std::size(kMainMenu[0].items));
    EXPECT_EQ(file[4], (ui::MenuItemState{ids::ID_FILE_MRU_FIRST, "Recent File", false, false}));
}

// Another start finds this program's main window with the state it
// published, and hands it a file, which goes to the shell's receiver (not
// the dropped-file road); a program that does not take it refuses it.
TEST_F(MainFrame, AnotherStartFindsTheWindowAndHandsItAFile) {
    // The activation stamp is wider than 32 bits, so reading it back unchanged shows that no high
    // bits were lost in publishing.
    PublishProgramState(Frame(), {true, false, 0x1'2345'6789});
    EXPECT_EQ(FindProgramWindows(L"ZR-VT300DLC.TestFrame"), std::vector<HWND>{Frame()});
    const ProgramWindowState state = ReadProgramState(Frame());
    EXPECT_TRUE(state.hasWindow);
    EXPECT_FALSE(state.closing);
    EXPECT_EQ(state.activatedAt, 0x1'2345'6789);
    // Publishing again replaces the earlier state rather than adding to it.
    PublishProgramState(Frame(), {true, true, 7});
    EXPECT_TRUE(ReadProgramState(Frame()).closing);

    std::vector<std::pair<std::string, bool>> taken;
    bool takes = true;
    // The receiver's return value is what SendFileToProgram reports to the sender. Only accepted
    // files are recorded, each with its ask flag.
    shell.SetHandOverReceiver([&](const std::string& path, bool ask) {
        if (takes)
            taken.emplace_back(path, ask);
        return takes;
    });
    // This path holds characters beyond ASCII and must reach the receiver unchanged.
    EXPECT_TRUE(SendFileToProgram(Frame(), "C:\\cam\\\u30AB\u30E1\u30E9.zr", true));
    takes = false;
    EXPECT_FALSE(SendFileToProgram(Frame(), "C:\\cam\\b.zr", false));
    EXPECT_EQ(taken, (std::vector<std::pair<std::string, bool>>{
                         {"C:\\cam\\\u30AB\u30E1\u30E9.zr", true}}));
    // A handed-over file must never come in through OnDropFiles.
    EXPECT_TRUE(events.dropped.empty());
}

// A closed main window ends the loop but stays until the program ends:
// other starts find a closing program by it and wait for its process.
TEST_F(MainFrame, ClosedWindowStaysUntilTheProgramEnds) {
    // Close leaves a WM_QUIT in the queue to end the loop, but the window itself stays.
    frame->Close();
    EXPECT_TRUE(IsWindow(Frame()));
    MSG msg;
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(FindProgramWindows(L"ZR-VT300DLC.TestFrame"), std::vector<HWND>{Frame()});
    // The window's process is this one, which is still running, so the 100 ms wait times out and
    // reports false.
    EXPECT_FALSE(WaitForProgramEnd(Frame(), 100)); // this process goes on
}

// The frame becoming the active window reaches the rule.
TEST_F(MainFrame, ActivationReachesTheRule) {
    // This recorder counts OnActivate calls for the second frame only.
    struct : ui::IFrameEvents {
        void OnCommand(int) override {}
        void OnActivate() override { ++activations; }
        int activations = 0;
    } activated;
    Win32Shell other{L"ZR-VT300DLC.TestFrame2"};
    auto second = other.CreateFrame(activated);
    second->Show();
    Pump();
    // Showing the second frame may already have activated it, so the count is reset before the
    // checked steps.
    activated.activations = 0;
    // Activating the first frame must not reach the second frame's events. Switching back to the
    // second frame must reach them exactly once.
    SetForegroundWindow(Frame());
    Pump();
    EXPECT_EQ(activated.activations, 0);
    SetForegroundWindow(static_cast<Win32Frame&>(*second).Handle());
    Pump();
    EXPECT_EQ(activated.activations, 1);
}

// A Yes/No question whose default is No: the default button (the one
// Return presses) is No.
TEST(MessageBoxes, QuestionWithDefaultNo) {
    Win32Shell shell;
    std::atomic<int> defaults{0};
    // The user waits until the box is up with its default button set.
    std::thread user([&] {
        // The user thread polls every 10 ms, 6000 times at most, for a visible window with the
        // box's title. The low four style bits give a button's type, so BS_DEFPUSHBUTTON marks the
        // default.
        for (int i = 0; i < 6000; ++i, Sleep(10)) {
            HWND box = FindWindowW(nullptr, L"ZR-VT300DLC Test");
            if (!box || !IsWindowVisible(box))
                continue;
            HWND pressed = nullptr;
            for (int id : {IDYES, IDNO}) {
                HWND button = GetDlgItem(box, id);
                if (button && (GetWindowLongW(button, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON) {
                    // Every default button found is counted, and exactly one is expected.
                    ++defaults;
                    pressed = button;
                }
            }
            if (pressed) {
                // PostMessageW keeps this thread from blocking on the box's thread. The click
                // makes ShowMessageBox return the default's answer.
                PostMessageW(pressed, BM_CLICK, 0, 0);
                return;
            }
        }
    });
    // With YesNo and 1 as the last field, No is expected both as the default button and as the
    // answer.
    const ui::MessageAnswer answer = shell.ShowMessageBox(
        {"Send?", "ZR-VT300DLC Test", MessageIcon::Exclamation, ui::MessageButtons::YesNo, 1});
    // Joining first means defaults is final before it is checked.
    user.join();
    EXPECT_EQ(defaults.load(), 1);
    EXPECT_EQ(answer, ui::MessageAnswer::No);
}

// Each case gives the key text, whether it must parse, and, when it does, the expected modifier
// flags and virtual key.
struct AcceleratorCase {
    const char* keys;
    bool parses;
    BYTE modifiers;
    WORD key;
};

TEST(Accelerators, KeysAreReadAsTheMenuDataWritesThem) {
    const AcceleratorCase cases[] = {
        {"Ctrl+R", true, FCONTROL, 'R'},
        {"Ctrl+Ins", true, FCONTROL, VK_INSERT},
        {"Shift+Del", true, FSHIFT, VK_DELETE},
        {"Alt+Backspace", true, FALT, VK_BACK},
        {"F6", true, 0, VK_F6},
        {"Shift+F6", true, FSHIFT, VK_F6},
        {"Hyper+X", false, 0, 0},
        {"Ctrl+", false, 0, 0},
        {"Ctrl+Nowhere", false, 0, 0},
    };
    for (const AcceleratorCase& c : cases) {
        SCOPED_TRACE(c.keys);
        ACCEL accel{};
        ASSERT_EQ(ParseAccelerator(c.keys, 1, accel), c.parses);
        if (!c.parses)
            continue;
        // FVIRTKEY is set on every parsed entry, so 'R' is read as a virtual key code, not as a
        // character.
        EXPECT_EQ(accel.fVirt, FVIRTKEY | c.modifiers);
        EXPECT_EQ(accel.key, c.key);
    }
    // Every line of kMainAccelerators must build into exactly one accelerator entry.
    EXPECT_EQ(BuildAccelerators(kMainAccelerators).size(), std::size(kMainAccelerators));
}

std::wstring RegistryString(HKEY root, const std::wstring& path, const wchar_t* name) {
    wchar_t data[512] = {};
    DWORD size = sizeof data;
    if (RegGetValueW(root, path.c_str(), name, RRF_RT_REG_SZ, nullptr, data, &size) !=
        ERROR_SUCCESS)
        return L"<none>";
    return data;
}

// This writes the default value of the key, creating the key if needed. The byte count includes
// the terminating null, so "Other.Document" takes (14 + 1) * 2 = 30 bytes.
void SetUserString(const std::wstring& path, const std::wstring& value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

TEST(RegistryStore, ValuesLiveUnderTheCompanyAndApplicationKeysWithTheirTypes) {
    // The store's tree is deleted first, so values from an earlier run cannot leak into the
    // checks.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Morvale Ltd.");
    Win32Shell shell;
    ui::ISettingsStore& settings = shell.Settings();
    // WriteInt must store a DWORD and WriteString a REG_SZ. The raw registry reads below check
    // those types directly.
    settings.WriteInt("Settings", "COM Port", 10);
    settings.WriteString("Recent File List", "File1", "C:\\cam\\\u30AB.zr");

    DWORD port = 0, size = sizeof port;
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Software\\Morvale Ltd.\\ZR-VT300DLC\\Settings",
                           L"COM Port", RRF_RT_REG_DWORD, nullptr, &port, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(port, 10u);
    EXPECT_EQ(RegistryString(HKEY_CURRENT_USER,
                             L"Software\\Morvale Ltd.\\ZR-VT300DLC\\Recent File List", L"File1"),
              L"C:\\cam\\\u30AB.zr");
    EXPECT_EQ(settings.GetString("Recent File List", "File1"), "C:\\cam\\\u30AB.zr");
    // Reading with the other type yields nullopt rather than a conversion.
    EXPECT_EQ(settings.GetInt("Recent File List", "File1"), std::nullopt);
    EXPECT_EQ(settings.GetString("Settings", "COM Port"), std::nullopt);
    settings.Remove("Recent File List", "File1");
    EXPECT_EQ(settings.GetString("Recent File List", "File1"), std::nullopt);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Morvale Ltd.");
}

TEST(ZrFileType, RegisteredForTheUserUnlessTheMachineHasIt) {
    // The fields are the extension, the programmatic id the extension points to, and its
    // description.
    const FileType type{".zr", "ZR-VT300DLC.Document", "ZR-VT300DLC Document"};
    const std::wstring program = L"C:\\Program Files\\ZR-VT300DLC\\zr-vt300dlc.exe";
    // clean removes the user's extension and type keys and the machine's extension claim, so each
    // case starts without them.
    auto clean = [] {
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Classes\\.zr");
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Classes\\ZR-VT300DLC.Document");
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.zr");
    };
    clean();
    // With no machine claim, the user's extension is pointed at the type, and the open command
    // quotes both the program path and %1.
    ASSERT_TRUE(RegisterForUser(type, program));
    EXPECT_EQ(RegistryString(HKEY_CURRENT_USER, L"Software\\Classes\\.zr", nullptr),
              L"ZR-VT300DLC.Document");
    EXPECT_EQ(RegistryString(HKEY_CURRENT_USER,
                             L"Software\\Classes\\ZR-VT300DLC.Document\\shell\\open\\command",
                             nullptr),
              L"\"" + program + L"\" \"%1\"");

    // This writes the machine's ".zr" default value the way an installer's registration would.
    auto machineClaims = [](const std::wstring& progId) {
        HKEY machine = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.zr", 0, nullptr, 0,
                                  KEY_WRITE, nullptr, &machine, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(machine, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(progId.c_str()),
                       static_cast<DWORD>((progId.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(machine);
    };
    // The installer's registration: the user gets none, and loses the one
    // written before the install (it would stand before the machine's and
    // outlive the uninstall), so that an uninstall leaves nothing behind.
    machineClaims(L"ZR-VT300DLC.Document");
    ASSERT_TRUE(RegisterForUser(type, program));
    EXPECT_EQ(RegistryString(HKEY_CURRENT_USER, L"Software\\Classes\\.zr", nullptr), L"<none>");
    EXPECT_EQ(
        RegistryString(HKEY_CURRENT_USER, L"Software\\Classes\\ZR-VT300DLC.Document", nullptr),
        L"<none>");
    // The user's choice of another program for ".zr" stays; our type goes.
    clean();
    ASSERT_TRUE(RegisterForUser(type, program));
    // The user points ".zr" at another program before the machine claims ours.
    SetUserString(L"Software\\Classes\\.zr", L"Other.Document");
    machineClaims(L"ZR-VT300DLC.Document");
    ASSERT_TRUE(RegisterForUser(type, program));
    EXPECT_EQ(RegistryString(HKEY_CURRENT_USER, L"Software\\Classes\\.zr", nullptr),
              L"Other.Document");
    EXPECT_EQ(
        RegistryString(HKEY_CURRENT_USER, L"Software\\Classes\\ZR-VT300DLC.Document", nullptr),
        L"<none>");

    // An entry left by a copy of the program since removed names this one.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.zr");
    // This leaves a user registration whose open command names a program path that differs from
    // the current one.
    SetUserString(L"Software\\Classes\\.zr", L"ZR-VT300DLC.Document");
    SetUserString(L"Software\\Classes\\ZR-VT300DLC.Document\\shell\\open\\command",
                  L"\"C:\\Gone\\zr-vt300dlc.exe\" \"%1\"");
    // Registering again rewrites that command with the current program path.
    ASSERT_TRUE(RegisterForUser(type, program));
    EXPECT_EQ(RegistryString(HKEY_CURRENT_USER,
                             L"Software\\Classes\\ZR-VT300DLC.Document\\shell\\open\\command",
                             nullptr),
              L"\"" + program + L"\" \"%1\"");

    // Another program's claim on ".zr" does not stand for ours.
    clean();
    // A machine claim naming some other type does not count, so the user registration is written
    // as if there were none.
    machineClaims(L"Other.Document");
    ASSERT_TRUE(RegisterForUser(type, program));
    EXPECT_EQ(RegistryString(HKEY_CURRENT_USER, L"Software\\Classes\\.zr", nullptr),
              L"ZR-VT300DLC.Document");
    clean();
}

} // namespace

namespace {

// The loop's promises to a rule that holds the window thread in a camera
// exchange: paint goes on, the user's clicks are dropped, idle comes back.
class EventLoop : public ::testing::Test {
protected:
    // Recorder keeps each dialog command id in arrival order.
    struct Recorder : zr::ui::IDialogEvents {
        void OnCommand(int id, zr::ui::Notify) override { commands.push_back(id); }
        std::vector<int> commands;
    };
    void Pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            shell.Dispatch(msg);
    }
    zr::win32::Win32Shell shell;
    Recorder events;
};

TEST_F(EventLoop, ClicksWhileInputIsBlockedAreDroppedNotQueued) {
    // The modeless dialog is shown so that its Open button can be clicked.
    auto dialog = shell.CreateDialog(zr::kSelectCommTemplate, zr::ui::DialogRole::Modeless, events);
    dialog->ShowWindow(true);
    HWND open = GetDlgItem(static_cast<zr::win32::Win32UiDialog&>(*dialog).Native().Handle(),
                           zr::ids::selectcomm::IDC_OPEN);
    auto click = [&] {
        // The button reports a command only after both the press and the release. Point (3, 3)
        // lies inside the button's client area.
        PostMessageW(open, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        PostMessageW(open, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    };
    {
        // Input is blocked while either scope is alive, and nested blocks end only when the outer
        // one does. PaintNow only paints, so the click waits in the queue.
        zr::ui::ScopedInputBlock outer(shell);
        zr::ui::ScopedInputBlock inner(shell);
        click();
        shell.PaintNow(); // paints only: the click waits in the queue
    }
    // Once both blocks end, the click that was queued meanwhile is dropped, not delivered. A fresh
    // click afterwards works as usual.
    Pump();
    EXPECT_TRUE(events.commands.empty());
    click();
    Pump();
    EXPECT_EQ(events.commands, std::vector<int>{zr::ids::selectcomm::IDC_OPEN});
}

// The one dialog let through (a progress window's Cancel) takes its clicks
// and Esc at PaintNow while blocked; another window's input is dropped.
TEST_F(EventLoop, BlockedInputLetsOneDialogThrough) {
    Recorder otherEvents;
    auto through =
        shell.CreateDialog(zr::kSelectCommTemplate, zr::ui::DialogRole::Modeless, events);
    auto other =
        shell.CreateDialog(zr::kSelectCommTemplate, zr::ui::DialogRole::Modeless, otherEvents);
    through->ShowWindow(true);
    other->ShowWindow(true);
    auto handle = [](zr::ui::IDialog& d) {
        return static_cast<zr::win32::Win32UiDialog&>(d).Native().Handle();
    };
    auto click = [](HWND button) {
        PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    };
    // LetInputThrough names the one dialog whose input passes a block. It is cleared with nullptr
    // at the end so that later code sees no exception.
    shell.LetInputThrough(through.get());
    {
        zr::ui::ScopedInputBlock block(shell);
        click(GetDlgItem(handle(*through), zr::ids::selectcomm::IDC_OPEN));
        click(GetDlgItem(handle(*other), zr::ids::selectcomm::IDC_OPEN));
        // The first PaintNow delivers the passed dialog's click. The second delivers its Esc,
        // which arrives as kIdCancel. The other dialog's click and Esc are both dropped.
        shell.PaintNow();
        PostMessageW(handle(*other), WM_KEYDOWN, VK_ESCAPE, 0);
        PostMessageW(handle(*through), WM_KEYDOWN, VK_ESCAPE, 0);
        shell.PaintNow();
    }
    // After the block, nothing further may arrive, so the commands are exactly Open and then
    // Cancel.
    Pump();
    EXPECT_EQ(events.commands,
              (std::vector<int>{zr::ids::selectcomm::IDC_OPEN, zr::ui::kIdCancel}));
    EXPECT_TRUE(otherEvents.commands.empty());
    shell.LetInputThrough(nullptr);
}

TEST_F(EventLoop, TheIdleHandlerRunsBeforeTheLoopWaits) {
    int idles = 0;
    // The first turn leaves a message to take, the second ends the loop.
    shell.SetIdleHandler([&] {
        if (++idles == 1)
            PostMessageW(nullptr, WM_NULL, 0, 0);
        else
            shell.Quit(7);
    });
    // Run returns the code given to Quit. Two idles show the handler ran once on the empty queue,
    // and again after WM_NULL was taken.
    EXPECT_EQ(shell.Run(), 7);
    EXPECT_EQ(idles, 2);
}

} // namespace
