// win32_poke.exe: drives the running zr-vt300dlc.exe from outside, with the
// window messages a user's mouse would cause, for the end-to-end test.
//
//   win32_poke click ID          BM_CLICK on the main window's control ID
//   win32_poke hscroll ID CODE   WM_HSCROLL with scroll code CODE from the
//                                scroll bar ID; prints its position after
//   win32_poke progress          prints the progress window's two lines and
//                                its bar as "what|item|position/maximum"
//   win32_poke boxes             prints the text of each message box shown,
//                                one a line
//   win32_poke press ID          the left button goes down on the right (or
//                                lower) arrow of scroll bar ID, and stays down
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

int PrintMessageBoxes() {
    EnumWindows(PrintMessageBox, 0);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "progress") == 0)
        return PrintProgressWindow();
    if (argc >= 3 && std::strcmp(argv[1], "click") == 0) {
        HWND control = MainWindowControl(std::atoi(argv[2]));
        if (!control)
            return 1;
        SendMessageW(control, BM_CLICK, 0, 0);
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
    std::fprintf(stderr, "usage: win32_poke click ID | hscroll ID CODE | progress | boxes | "
                         "press ID\n");
    return 2;
}
