// win32_poke.exe: drives the running zr-vt300dlc.exe from outside, with the
// window messages a user's mouse would cause, for the end-to-end test.
//
//   win32_poke click ID          BM_CLICK on the main window's control ID
//   win32_poke hscroll ID CODE   WM_HSCROLL with scroll code CODE from the
//                                scroll bar ID; prints its position after
//   win32_poke progress          prints the progress window's two lines and
//                                its bar as "what|item|position/maximum"
//   win32_poke selectclick ID    BM_CLICK on the selection dialog's control ID
//   win32_poke message           prints the message box that is up as
//                                "owner's caption|text"
//   win32_poke activate CAPTION  brings the top-level window CAPTION to the
//                                front, as the task bar does
//   win32_poke close CAPTION     what Alt+F4 does to the window CAPTION
//                                (WM_SYSCOMMAND SC_CLOSE)
//   win32_poke answer ID         BM_CLICK on the message box's button ID
//                                (6 Yes, 7 No)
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
    if (argc >= 3 && std::strcmp(argv[1], "selectclick") == 0) {
        HWND dialog = FindWindowW(nullptr, L"Select Communication System");
        HWND control = dialog ? GetDlgItem(dialog, std::atoi(argv[2])) : nullptr;
        if (!control) {
            std::fprintf(stderr, "win32_poke: no selection dialog with control %s\n", argv[2]);
            return 1;
        }
        SendMessageW(control, BM_CLICK, 0, 0);
        return 0;
    }
    std::fprintf(stderr, "usage: win32_poke click ID | hscroll ID CODE | progress | message | "
                         "selectclick ID | answer ID | activate CAPTION | close CAPTION\n");
    return 2;
}
