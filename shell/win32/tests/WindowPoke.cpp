// win32_poke.exe: drives the running zr-vt300dlc.exe from outside, with the
// window messages a user's mouse would cause, for the end-to-end test.
//
//   win32_poke click ID          BM_CLICK on the main window's control ID
//   win32_poke hscroll ID CODE   WM_HSCROLL with scroll code CODE from the
//                                scroll bar ID; prints its position after
//
// Ends with 0 when the message was delivered, 1 when the window or the
// control is not there, 2 on a usage error.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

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

} // namespace

int main(int argc, char** argv) {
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
    std::fprintf(stderr, "usage: win32_poke click ID | hscroll ID CODE\n");
    return 2;
}
