// win32_poke.exe: drives the running zr-vt300dlc.exe from outside, with the
// window messages a user's mouse would cause, for the end-to-end test.
//
//   win32_poke click ID          BM_CLICK on the main window's control ID
//   win32_poke settext ID TEXT   WM_SETTEXT on the main window's control ID
//   win32_poke hscroll ID CODE   WM_HSCROLL with scroll code CODE from the
//                                scroll bar ID; prints its position after
//   win32_poke progress          prints the progress window's two lines and
//                                its bar as "what|item|position/maximum"
//   win32_poke boxes             prints the text of each message box shown,
//                                one a line
//   win32_poke press ID          the left button goes down on the right (or
//                                lower) arrow of scroll bar ID, and stays down
//   win32_poke selectclick ID    BM_CLICK on the selection dialog's control ID
//   win32_poke selectpost ID     the same, posted: prints the time it was
//                                posted (ms since 1970, UTC) and returns at once
//   win32_poke message           prints the message box that is up as
//                                "owner's caption|text"
//   win32_poke activate CAPTION  brings the top-level window CAPTION to the
//                                front, as the task bar does
//   win32_poke close CAPTION     what Alt+F4 does to the window CAPTION
//                                (WM_SYSCOMMAND SC_CLOSE)
//   win32_poke postclose CAPTION WM_CLOSE posted to the window CAPTION, as
//                                a program that closes another one does (Wine
//                                drops the window manager's close for a
//                                window that is disabled)
//   win32_poke command CAPTION ID  the menu command ID posted to the window
//                                CAPTION (WM_COMMAND): returns at once
//   win32_poke answer ID         BM_CLICK on the message box's button ID
//                                (6 Yes, 7 No)
//   win32_poke post CAPTION ID   BM_CLICK on control ID of the window CAPTION,
//                                posted: returns at once when it opens a
//                                modal dialog
//   win32_poke pick CAPTION ID ROW  selects the row ROW (its text) of list
//                                box ID in the window CAPTION, as a click
//                                does (LBN_SELCHANGE); prints the rows when
//                                there is no such row
//   win32_poke text CAPTION ID   prints the text of control ID of the window
//                                CAPTION
//   win32_poke status PANE       prints the text of the main window's status
//                                bar pane PANE (0: messages, 1: the channel)
//   win32_poke layout            checks the main window's form view: every
//                                visible control lies inside the frame's
//                                client area above the status bar, and no
//                                control's text is wider than the control;
//                                prints the DPI and each control that fails
//
// Ends with 0 when the message was delivered, 1 when the window or the
// control is not there, 2 on a usage error.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "PanelTemplate.h"
#include "ProgressTemplate.h"

namespace {

struct Search {
    int id;
    HWND found;
};

BOOL CALLBACK MatchId(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    if (GetDlgCtrlID(window) == search->id) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND MainWindowControl(int id) {
    HWND frame = FindWindowW(L"ZR-VT300DLC.MainFrame", nullptr);
    if (!frame) {
        std::fprintf(stderr, "win32_poke: no main window\n");
        return nullptr;
    }
    Search search{id, nullptr};
    EnumChildWindows(frame, MatchId, reinterpret_cast<LPARAM>(&search));
    if (!search.found)
        std::fprintf(stderr, "win32_poke: the main window has no control %d\n", id);
    return search.found;
}

std::string Narrow(const wchar_t* text) {
    char buffer[512] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof buffer - 1, nullptr, nullptr);
    return buffer;
}

std::string ControlText(HWND control) {
    wchar_t text[256] = {};
    GetWindowTextW(control, text, 255);
    return Narrow(text);
}

constexpr int kProgressWhat = zr::ids::progress::IDC_PROGRESS_WHAT;
constexpr int kProgressItem = zr::ids::progress::IDC_PROGRESS_ITEM;
constexpr int kProgressBar = zr::ids::progress::IDC_PROGRESS_BAR;

BOOL CALLBACK MatchProgressWindow(HWND window, LPARAM param) {
    if (IsWindowVisible(window) && GetDlgItem(window, kProgressBar)) {
        *reinterpret_cast<HWND*>(param) = window;
        return FALSE;
    }
    return TRUE;
}

int PrintProgressWindow() {
    HWND window = nullptr;
    EnumWindows(MatchProgressWindow, reinterpret_cast<LPARAM>(&window));
    if (!window) {
        std::fprintf(stderr, "win32_poke: no progress window\n");
        return 1;
    }
    HWND bar = GetDlgItem(window, kProgressBar);
    const auto position = static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0));
    const auto maximum = static_cast<int>(SendMessageW(bar, PBM_GETRANGE, FALSE, 0));
    std::printf("%s|%s|%d/%d\n", ControlText(GetDlgItem(window, kProgressWhat)).c_str(),
                ControlText(GetDlgItem(window, kProgressItem)).c_str(), position, maximum);
    return 0;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 63);
    return name;
}

std::wstring WideText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The room a control leaves its text, and whether the text may wrap in it;
// 0 for controls whose text is no label (edits, lists, scroll bars).
struct TextRoom {
    int width = 0;
    bool wraps = false;
};

TextRoom RoomForText(HWND control, const RECT& rect) {
    const std::wstring cls = ClassOf(control);
    const LONG style = GetWindowLongW(control, GWL_STYLE);
    const int width = rect.right - rect.left;
    if (_wcsicmp(cls.c_str(), L"Button") == 0) {
        switch (style & BS_TYPEMASK) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
        case BS_3STATE:
        case BS_AUTO3STATE:
            // The box and the gap before the text.
            return {width - GetSystemMetrics(SM_CXMENUCHECK) - 4, (style & BS_MULTILINE) != 0};
        case BS_GROUPBOX:
            return {width, false};
        case BS_OWNERDRAW:
            return {};
        default:
            return {width, (style & BS_MULTILINE) != 0};
        }
    }
    if (_wcsicmp(cls.c_str(), L"Static") == 0) {
        switch (style & SS_TYPEMASK) {
        case SS_LEFT:
        case SS_CENTER:
        case SS_RIGHT:
            return {width, true};
        case SS_LEFTNOWORDWRAP:
        case SS_SIMPLE:
            return {width, false};
        default:
            return {};
        }
    }
    return {};
}

struct LayoutCheck {
    RECT area;  // the frame's client area above the status bar, in screen pixels
    HFONT font; // the form view's font, as the dialog manager makes it
    int checked = 0;
    int faults = 0;
};

BOOL CALLBACK CheckControl(HWND control, LPARAM param) {
    auto* check = reinterpret_cast<LayoutCheck*>(param);
    // The form view's own controls: children of the dialog, not of their children.
    if (!IsWindowVisible(control) || ClassOf(GetParent(control)) != L"#32770")
        return TRUE;
    ++check->checked;
    RECT rect;
    GetWindowRect(control, &rect);
    const int id = GetDlgCtrlID(control);
    const std::string text = ControlText(control);
    const bool outside = rect.left < check->area.left || rect.top < check->area.top ||
                         rect.right > check->area.right || rect.bottom > check->area.bottom;
    if (outside) {
        std::printf(
            "control %d \"%s\" at (%ld,%ld)-(%ld,%ld) is outside the area (0,0)-(%ld,%ld)\n", id,
            text.c_str(), rect.left - check->area.left, rect.top - check->area.top,
            rect.right - check->area.left, rect.bottom - check->area.top,
            check->area.right - check->area.left, check->area.bottom - check->area.top);
        ++check->faults;
    }
    const TextRoom room = RoomForText(control, rect);
    std::wstring label = WideText(control);
    if (room.width == 0 || label.empty())
        return TRUE;
    // "&" marks the mnemonic and takes no room.
    std::wstring shown;
    for (std::size_t i = 0; i < label.size(); ++i) {
        if (label[i] == L'&' && i + 1 < label.size())
            ++i;
        shown += label[i];
    }
    HDC dc = GetDC(control);
    // Another process's font handle is of no use here: the template's font,
    // made the same way, measures the same.
    HGDIOBJ old = SelectObject(dc, check->font);
    RECT need{0, 0, room.width, 0};
    DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &need,
              DT_CALCRECT | DT_NOPREFIX | (room.wraps ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    const int height = rect.bottom - rect.top;
    // A word wider than the room widens the rectangle; wrapped lines lengthen it.
    if (need.right > room.width || (room.wraps && need.bottom > height)) {
        std::printf("control %d \"%s\" needs %ldx%ld pixels for its text, has %dx%d\n", id,
                    text.c_str(), need.right, need.bottom, room.width, height);
        ++check->faults;
    }
    return TRUE;
}

int CheckLayout() {
    HWND frame = FindWindowW(L"ZR-VT300DLC.MainFrame", nullptr);
    if (!frame) {
        std::fprintf(stderr, "win32_poke: no main window\n");
        return 1;
    }
    LayoutCheck check;
    GetClientRect(frame, &check.area);
    MapWindowPoints(frame, nullptr, reinterpret_cast<POINT*>(&check.area), 2);
    for (HWND child = GetWindow(frame, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (_wcsicmp(ClassOf(child).c_str(), STATUSCLASSNAMEW) == 0 && IsWindowVisible(child)) {
            RECT bar;
            GetWindowRect(child, &bar);
            check.area.bottom = bar.top;
        }
    }
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    std::wstring face;
    for (const char* c = zr::kPanelTemplate.fontFace; *c; ++c)
        face += static_cast<wchar_t>(*c);
    check.font = CreateFontW(-MulDiv(zr::kPanelTemplate.fontPoints, dpi, 72), 0, 0, 0, FW_NORMAL,
                             FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face.c_str());
    EnumChildWindows(frame, CheckControl, reinterpret_cast<LPARAM>(&check));
    DeleteObject(check.font);
    std::printf("%d DPI, %ldx%ld client area above the status bar, %d controls, %d faults\n", dpi,
                check.area.right - check.area.left, check.area.bottom - check.area.top,
                check.checked, check.faults);
    return check.checked > 0 && check.faults == 0 ? 0 : 1;
}

// A message box: a dialog window with the box's text in its static 0xFFFF.
BOOL CALLBACK PrintMessageBox(HWND window, LPARAM) {
    wchar_t className[16] = {};
    GetClassNameW(window, className, 15);
    HWND text = GetDlgItem(window, 0xFFFF);
    if (IsWindowVisible(window) && std::wcscmp(className, L"#32770") == 0 && text) {
        std::printf("%s\n", ControlText(text).c_str());
    }
    return TRUE;
}

// The wall clock, as the simulated camera's frame log stamps its lines.
long long UnixMilliseconds() {
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    const long long ticks =
        (static_cast<long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime; // 100 ns since 1601
    return (ticks - 116444736000000000LL) / 10000;
}

int PrintMessageBoxes() {
    EnumWindows(PrintMessageBox, 0);
    return 0;
}

BOOL CALLBACK MatchMessageBox(HWND window, LPARAM param) {
    wchar_t name[16] = {};
    if (IsWindowVisible(window) && GetClassNameW(window, name, 16) &&
        std::wcscmp(name, L"#32770") == 0 && GetDlgItem(window, 0xFFFF)) {
        *reinterpret_cast<HWND*>(param) = window;
        return FALSE;
    }
    return TRUE;
}

int PrintMessageBox() {
    HWND box = nullptr;
    EnumWindows(MatchMessageBox, reinterpret_cast<LPARAM>(&box));
    if (!box) {
        std::fprintf(stderr, "win32_poke: no message box\n");
        return 1;
    }
    HWND owner = GetWindow(box, GW_OWNER);
    std::printf("%s|%s\n", owner ? ControlText(owner).c_str() : "",
                ControlText(GetDlgItem(box, 0xFFFF)).c_str());
    return 0;
}

// Control `id` of the top-level window captioned `caption` (UTF-8).
HWND WindowControl(const char* caption, int id) {
    wchar_t wide[256] = {};
    MultiByteToWideChar(CP_UTF8, 0, caption, -1, wide, 255);
    HWND window = FindWindowW(nullptr, wide);
    HWND control = window ? GetDlgItem(window, id) : nullptr;
    if (!control)
        std::fprintf(stderr, "win32_poke: no window %s with control %d\n", caption, id);
    return control;
}

int PickRow(HWND list, const char* row) {
    const auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    std::vector<std::string> rows;
    for (int i = 0; i < count; ++i) {
        std::wstring text(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)), L'\0');
        SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
        rows.push_back(Narrow(text.c_str()));
        if (rows.back() == row) {
            SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
            SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(list));
            return 0;
        }
    }
    std::fprintf(stderr, "win32_poke: no row %s among the %d rows:", row, count);
    for (const std::string& text : rows)
        std::fprintf(stderr, " %s", text.c_str());
    std::fprintf(stderr, "\n");
    return 1;
}

// A message posted to the top-level window captioned `utf8Caption`.
int PostToWindow(const char* utf8Caption, UINT message, WPARAM wParam) {
    wchar_t caption[256] = {};
    MultiByteToWideChar(CP_UTF8, 0, utf8Caption, -1, caption, 255);
    HWND window = FindWindowW(nullptr, caption);
    if (!window) {
        std::fprintf(stderr, "win32_poke: no window %s\n", utf8Caption);
        return 1;
    }
    return PostMessageW(window, message, wParam, 0) ? 0 : 1;
}

// SB_GETTEXTW writes into the caller's buffer, which the system does not
// carry across processes: the buffer is made in the program's own memory.
int PrintStatusPane(int pane) {
    HWND frame = FindWindowW(L"ZR-VT300DLC.MainFrame", nullptr);
    HWND bar = frame ? FindWindowExW(frame, nullptr, STATUSCLASSNAMEW, nullptr) : nullptr;
    if (!bar) {
        std::fprintf(stderr, "win32_poke: no status bar\n");
        return 1;
    }
    DWORD processId = 0;
    GetWindowThreadProcessId(bar, &processId);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ, FALSE, processId);
    if (!process)
        return 1;
    wchar_t text[256] = {};
    void* remote = VirtualAllocEx(process, nullptr, sizeof text, MEM_COMMIT, PAGE_READWRITE);
    const auto length = LOWORD(SendMessageW(bar, SB_GETTEXTLENGTHW, pane, 0));
    const bool read =
        remote && length < 256 &&
        SendMessageW(bar, SB_GETTEXTW, pane, reinterpret_cast<LPARAM>(remote)) >= 0 &&
        ReadProcessMemory(process, remote, text, sizeof text - sizeof(wchar_t), nullptr);
    if (remote)
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    if (!read)
        return 1;
    std::printf("%s\n", Narrow(text).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "status") == 0)
        return PrintStatusPane(std::atoi(argv[2]));
    if (argc >= 4 && std::strcmp(argv[1], "post") == 0) {
        HWND control = WindowControl(argv[2], std::atoi(argv[3]));
        return control && PostMessageW(control, BM_CLICK, 0, 0) ? 0 : 1;
    }
    if (argc >= 5 && std::strcmp(argv[1], "pick") == 0) {
        HWND list = WindowControl(argv[2], std::atoi(argv[3]));
        return list ? PickRow(list, argv[4]) : 1;
    }
    if (argc >= 4 && std::strcmp(argv[1], "text") == 0) {
        HWND control = WindowControl(argv[2], std::atoi(argv[3]));
        if (!control)
            return 1;
        // WM_GETTEXT: GetWindowText gives no edit's text across processes.
        wchar_t text[256] = {};
        SendMessageW(control, WM_GETTEXT, 255, reinterpret_cast<LPARAM>(text));
        std::printf("%s\n", Narrow(text).c_str());
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "layout") == 0)
        return CheckLayout();
    if (argc >= 2 && std::strcmp(argv[1], "progress") == 0)
        return PrintProgressWindow();
    if (argc >= 3 && std::strcmp(argv[1], "click") == 0) {
        HWND control = MainWindowControl(std::atoi(argv[2]));
        if (!control)
            return 1;
        SendMessageW(control, BM_CLICK, 0, 0);
        return 0;
    }
    if (argc >= 4 && std::strcmp(argv[1], "settext") == 0) {
        HWND control = MainWindowControl(std::atoi(argv[2]));
        if (!control)
            return 1;
        SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[3]));
        return 0;
    }
    if (argc >= 4 && std::strcmp(argv[1], "hscroll") == 0) {
        HWND bar = MainWindowControl(std::atoi(argv[2]));
        if (!bar)
            return 1;
        SendMessageW(GetParent(bar), WM_HSCROLL, MAKEWPARAM(std::atoi(argv[3]), 0),
                     reinterpret_cast<LPARAM>(bar));
        std::printf("%d\n", GetScrollPos(bar, SB_CTL));
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "press") == 0) {
        HWND bar = MainWindowControl(std::atoi(argv[2]));
        if (!bar)
            return 1;
        RECT r{};
        GetClientRect(bar, &r);
        const bool vertical = (GetWindowLongW(bar, GWL_STYLE) & SBS_VERT) != 0;
        const int x = vertical ? r.right / 2 : r.right - r.bottom / 2;
        const int y = vertical ? r.bottom - r.right / 2 : r.bottom / 2;
        PostMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "boxes") == 0)
        return PrintMessageBoxes();
    if (argc >= 2 && std::strcmp(argv[1], "message") == 0)
        return PrintMessageBox();
    if (argc >= 3 &&
        (std::strcmp(argv[1], "activate") == 0 || std::strcmp(argv[1], "close") == 0)) {
        wchar_t caption[256] = {};
        MultiByteToWideChar(CP_UTF8, 0, argv[2], -1, caption, 255);
        HWND window = FindWindowW(nullptr, caption);
        if (!window) {
            std::fprintf(stderr, "win32_poke: no window %s\n", argv[2]);
            return 1;
        }
        if (std::strcmp(argv[1], "close") == 0)
            return PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0) ? 0 : 1;
        return SetForegroundWindow(window) ? 0 : 1;
    }
    if (argc >= 3 && std::strcmp(argv[1], "postclose") == 0)
        return PostToWindow(argv[2], WM_CLOSE, 0);
    if (argc >= 4 && std::strcmp(argv[1], "command") == 0)
        return PostToWindow(argv[2], WM_COMMAND, MAKEWPARAM(std::atoi(argv[3]), 0));
    if (argc >= 3 && std::strcmp(argv[1], "answer") == 0) {
        HWND box = nullptr;
        EnumWindows(MatchMessageBox, reinterpret_cast<LPARAM>(&box));
        HWND button = box ? GetDlgItem(box, std::atoi(argv[2])) : nullptr;
        if (!button) {
            std::fprintf(stderr, "win32_poke: no message box with button %s\n", argv[2]);
            return 1;
        }
        PostMessageW(button, BM_CLICK, 0, 0);
        return 0;
    }
    if (argc >= 3 &&
        (std::strcmp(argv[1], "selectclick") == 0 || std::strcmp(argv[1], "selectpost") == 0)) {
        HWND dialog = FindWindowW(nullptr, L"Select Communication System");
        HWND control = dialog ? GetDlgItem(dialog, std::atoi(argv[2])) : nullptr;
        if (!control) {
            std::fprintf(stderr, "win32_poke: no selection dialog with control %s\n", argv[2]);
            return 1;
        }
        if (std::strcmp(argv[1], "selectclick") == 0) {
            SendMessageW(control, BM_CLICK, 0, 0);
            return 0;
        }
        std::printf("%lld\n", UnixMilliseconds());
        std::fflush(stdout);
        return PostMessageW(control, BM_CLICK, 0, 0) ? 0 : 1;
    }
    std::fprintf(stderr, "usage: win32_poke click ID | settext ID TEXT | hscroll ID CODE | "
                         "progress | boxes | press ID | layout | message | selectclick ID | "
                         "selectpost ID | answer ID | activate CAPTION | close CAPTION | "
                         "postclose CAPTION | command CAPTION ID | "
                         "post CAPTION ID | pick CAPTION ID ROW | text CAPTION ID\n");
    return 2;
}
