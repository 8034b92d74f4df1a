/*
 * The program's main window: its constructor registers the class, builds the menu and
 * accelerators, creates the window at a DPI-scaled size, stores `this` in GWLP_USERDATA and then
 * swaps in WindowProc, so that Handle receives the window's messages from then on. The ui layer
 * edits menus, status texts and the form view through the IFrame methods, and Handle turns window
 * messages into IFrameEvents calls. Layout keeps the form view filling the client area above the
 * status bar. It runs on WM_SIZE, after CreateFormView and after the status bar is rebuilt.
 */
#include "Win32Frame.h"

#include <shellapi.h>

#include "MenuBuilder.h"
#include "ProgramWindows.h"
#include "ResTemplates.h"
#include "Utf.h"
#include "Win32Shell.h"
#include "WindowClass.h"
#include "uikit/common/RecentFileMenu.h"

namespace zr::win32 {

namespace {

constexpr int kStatusBarId = ids::ID_STATUS_BAR;

// The program's icon (resource 128), or the system's where it is missing.
HICON ProgramIcon() {
    HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128));
    return icon ? icon : LoadIconW(nullptr, IDI_APPLICATION);
}

// The system's DPI, which the program is aware of: the form view's dialog
// units grow with its font.
int SystemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

// Finds the menu holding `id` and the item's position in it.
bool FindItem(HMENU menu, int id, HMENU& holder, int& position) {
    // Depth first: a submenu is searched before any later item of its menu, and `holder` and
    // `position` are written only on a match.
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            if (FindItem(sub, id, holder, position))
                return true;
        } else if (static_cast<int>(GetMenuItemID(menu, i)) == id) {
            holder = menu;
            position = i;
            return true;
        }
    }
    return false;
}

} // namespace

Win32Frame::Win32Frame(Win32Shell& shell, ui::IFrameEvents& events)
    : m_shell(shell), m_events(events) {
    RegisterWindowClass(shell.FrameClass().c_str(), ProgramIcon());
    m_menu = BuildMenu(kMainMenu);
    m_accelerators = CreateAcceleratorTable(kMainAccelerators);
    // The 660 by 500 size is scaled from 96 DPI, so at 144 DPI MulDiv gives 990 by 750.
    m_hwnd = CreateWindowExW(0, shell.FrameClass().c_str(), L"ZR-VT300DLC", WS_OVERLAPPEDWINDOW,
                             CW_USEDEFAULT, CW_USEDEFAULT, MulDiv(660, SystemDpi(), 96),
                             MulDiv(500, SystemDpi(), 96), nullptr, m_menu,
                             GetModuleHandleW(nullptr), nullptr);
    // The pointer is stored before the procedure is swapped, so every message WindowProc sees can
    // find its object.
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WindowProc));
    // The bar is sized around m_paneSizingText, which starts as the header's default.
    m_statusBar.Create(m_hwnd, kStatusBarId, m_paneSizingText);
}

Win32Frame::~Win32Frame() {
    m_shell.FrameGone(this);
    if (m_hwnd) {
        // With the pointer cleared, WM_DESTROY from this DestroyWindow goes to DefWindowProcW, so
        // destroying the frame here posts no quit message and touches no member.
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hwnd);
    }
    if (m_accelerators)
        DestroyAcceleratorTable(m_accelerators);
}

void Win32Frame::SetCaption(std::string_view utf8) {
    SetWindowTextW(m_hwnd, Widen(utf8).c_str());
}

std::string Win32Frame::Caption() const {
    return Narrow(WindowText(m_hwnd));
}

void Win32Frame::SetStatusText(int pane, std::string_view utf8) {
    m_statusBar.SetText(pane, std::string(utf8));
}

std::string Win32Frame::StatusText(int pane) const {
    return m_statusBar.Text(pane);
}

void Win32Frame::SetPaneSizingText(int pane, std::string_view utf8) {
    // Only the channel pane can be sized this way; calls for any other pane change nothing.
    if (pane != ui::kChannelPane)
        return;
    m_paneSizingText = utf8;
    // Keep the texts: the bar is made again around the new width.
    const std::string texts[2] = {m_statusBar.Text(0), m_statusBar.Text(1)};
    DestroyWindow(m_statusBar.Handle());
    m_statusBar = StatusBar();
    m_statusBar.Create(m_hwnd, kStatusBarId, m_paneSizingText);
    // Both texts go back after Create, and Layout then shrinks the form view to the new bar's
    // height.
    m_statusBar.SetText(0, texts[0]);
    m_statusBar.SetText(1, texts[1]);
    Layout();
}

void Win32Frame::EnableMenuItem(int id, bool enable) {
    ::EnableMenuItem(m_menu, static_cast<UINT>(id),
                     MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
    // Redraws the bar so that a change to a top-level item shows at once.
    DrawMenuBar(m_hwnd);
}

void Win32Frame::CheckMenuItem(int id, bool check) {
    ::CheckMenuItem(m_menu, static_cast<UINT>(id),
                    MF_BYCOMMAND | (check ? MF_CHECKED : MF_UNCHECKED));
}

void Win32Frame::DeleteMenuItem(int id) {
    DeleteMenu(m_menu, static_cast<UINT>(id), MF_BYCOMMAND);
    DrawMenuBar(m_hwnd);
}

void Win32Frame::DeleteMenuItemAt(int popup, int position) {
    // `popup` is the position of a top-level popup; when none is there, only the redraw happens.
    if (HMENU sub = GetSubMenu(m_menu, popup))
        DeleteMenu(sub, static_cast<UINT>(position), MF_BYPOSITION);
    DrawMenuBar(m_hwnd);
}

void Win32Frame::AppendMenuItem(int popup, int id, std::string_view utf8) {
    if (HMENU sub = GetSubMenu(m_menu, popup))
        AppendMenuW(sub, MF_STRING, static_cast<UINT_PTR>(id), Widen(utf8).c_str());
    DrawMenuBar(m_hwnd);
}

void Win32Frame::AppendMenuSeparator(int popup) {
    if (HMENU sub = GetSubMenu(m_menu, popup))
        AppendMenuW(sub, MF_SEPARATOR, 0, nullptr);
    DrawMenuBar(m_hwnd);
}

std::vector<ui::MenuItemState> Win32Frame::MenuItems(int popup) const {
    std::vector<ui::MenuItemState> items;
    HMENU sub = GetSubMenu(m_menu, popup);
    const int count = sub ? GetMenuItemCount(sub) : 0;
    for (int i = 0; i < count; ++i) {
        wchar_t text[512] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE | MIIM_STRING;
        info.dwTypeData = text;
        // One less than the buffer leaves room for the terminator; longer item texts come back cut
        // short.
        info.cch = 511;
        GetMenuItemInfoW(sub, static_cast<UINT>(i), TRUE, &info);
        if (info.fType & MFT_SEPARATOR) {
            // A separator is reported with id 0 and empty text, as enabled and unchecked.
            items.push_back({0, "", true, false});
            continue;
        }
        items.push_back({static_cast<int>(info.wID), Narrow(text), !(info.fState & MFS_GRAYED),
                         (info.fState & MFS_CHECKED) != 0});
    }
    return items;
}

void Win32Frame::SetRecentFiles(const std::vector<std::string>& paths) {
    HMENU holder = nullptr;
    int position = -1;
    // The first recent-file item marks where the list goes; a menu without it is left as it is.
    if (!FindItem(m_menu, ids::ID_FILE_MRU_FIRST, holder, position))
        return;
    // Every id in the recent-file range is deleted; DeleteMenu does nothing for an id the menu
    // lacks.
    for (int id = ids::ID_FILE_MRU_FIRST; ui::IsRecentFileItem(id); ++id)
        DeleteMenu(holder, static_cast<UINT>(id), MF_BYCOMMAND);
    // The items are inserted one after another from the first item's old position, so with that
    // position at 3, three items land at 3, 4 and 5 in the order RecentFileItems gives.
    for (const ui::MenuItemState& item : ui::RecentFileItems(paths))
        InsertMenuW(holder, static_cast<UINT>(position++),
                    MF_BYPOSITION | MF_STRING | (item.enabled ? 0 : MF_GRAYED),
                    static_cast<UINT_PTR>(item.id), Widen(item.text).c_str());
}

std::unique_ptr<ui::IDialog> Win32Frame::CreateFormView(const DialogTemplate& form,
                                                        ui::IDialogEvents& events) {
    auto view = std::make_unique<Win32UiDialog>(form, ui::DialogRole::FormView, events, m_hwnd);
    // The handle is kept for Layout and FormViewPixels.
    m_formView = view->Native().Handle();
    Layout();
    return view;
}

// The form view is a dialog: the dialog manager placed each control at its
// mapped position with its mapped size (not at its mapped right and bottom).
ui::SurfaceRect Win32Frame::FormViewPixels(const ui::SurfaceRect& dialogUnits) const {
    if (!m_formView)
        return {};
    // Because width and height are placed in right and bottom, MapDialogRect scales them as
    // lengths, and they come back in the same fields.
    RECT rect{dialogUnits.x, dialogUnits.y, dialogUnits.width, dialogUnits.height};
    MapDialogRect(m_formView, &rect);
    return {rect.left, rect.top, rect.right, rect.bottom};
}

// The chrome is the window's own (the menu bar as it wraps now); the work
// area is that of the monitor the window is on.
ui::FrameMetrics Win32Frame::Metrics() const {
    ui::FrameMetrics metrics;
    metrics.dpi = SystemDpi();
    RECT window, client;
    GetWindowRect(m_hwnd, &window);
    GetClientRect(m_hwnd, &client);
    // The client rectangle starts at 0,0, so its right and bottom are the client's width and
    // height; a window 660 wide with a 644-wide client gives a chrome width of 16.
    metrics.chromeWidth = (window.right - window.left) - client.right;
    metrics.chromeHeight = (window.bottom - window.top) - client.bottom;
    metrics.statusBarHeight = m_statusBar.Height();
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(m_hwnd, MONITOR_DEFAULTTONEAREST), &monitor);
    metrics.workAreaWidth = monitor.rcWork.right - monitor.rcWork.left;
    metrics.workAreaHeight = monitor.rcWork.bottom - monitor.rcWork.top;
    return metrics;
}

void Win32Frame::Resize(int width, int height) {
    SetWindowPos(m_hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32Frame::Show() {
    ShowWindow(m_hwnd, SW_SHOWNORMAL);
    UpdateWindow(m_hwnd);
    // Dropped files are accepted only once the window is shown, and they arrive as WM_DROPFILES.
    DragAcceptFiles(m_hwnd, TRUE);
}

bool Win32Frame::IsVisible() const {
    return m_hwnd && IsWindowVisible(m_hwnd);
}

void Win32Frame::Close() {
    SendMessageW(m_hwnd, WM_CLOSE, 0, 0);
}

void Win32Frame::AllowSessionEnd() {
    // Removes the reason set when WM_QUERYENDSESSION refused the end.
    ShutdownBlockReasonDestroy(m_hwnd);
}

void Win32Frame::Layout() {
    m_statusBar.Resize();
    if (!m_formView)
        return;
    RECT client;
    GetClientRect(m_hwnd, &client);
    // The form view sits at the origin; with a client 480 high and a bar 22 high, it gets 458.
    SetWindowPos(m_formView, nullptr, 0, 0, client.right, client.bottom - m_statusBar.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK Win32Frame::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The pointer is null before the constructor stores it and after the destructor clears it.
    auto* self = reinterpret_cast<Win32Frame*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    return self->Handle(message, wParam, lParam);
}

LRESULT Win32Frame::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = m_hwnd;
    switch (message) {
    case WM_COMMAND:
        // Menu items and accelerators; the form view's controls report to their dialog.
        if (lParam == 0)
            m_events.OnCommand(LOWORD(wParam));
        return 0;
    case WM_MENUSELECT:
        // HIWORD 0xFFFF with no menu handle means the menu closed, and that is reported as 0;
        // popups and separators are not reported.
        if (HIWORD(wParam) == 0xFFFF && lParam == 0)
            m_events.OnMenuSelect(0);
        else if (!(HIWORD(wParam) & (MF_POPUP | MF_SEPARATOR)))
            m_events.OnMenuSelect(LOWORD(wParam));
        return 0;
    case WM_SIZE:
        Layout();
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
            m_events.OnActivate();
        // Falling through to DefWindowProcW keeps the default activation handling.
        break;
    case WM_DROPFILES: {
        auto drop = reinterpret_cast<HDROP>(wParam);
        std::vector<std::string> paths;
        // Index 0xFFFFFFFF asks for the number of files.
        const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            // The length query leaves out the terminator, hence the +1; the resize below drops it
            // again.
            std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
            path.resize(DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
            paths.push_back(Narrow(path));
        }
        // The drop is released before the handlers run.
        DragFinish(drop);
        SetForegroundWindow(m_hwnd);
        m_events.OnDropFiles(paths);
        return 0;
    }
    case WM_COPYDATA: {
        const auto file = HandedOverFile(lParam);
        if (!file || !m_shell.TakeHandedOverFile(file->path, file->ask))
            return FALSE;
        if (IsIconic(m_hwnd))
            ShowWindow(m_hwnd, SW_RESTORE);
        SetForegroundWindow(m_hwnd);
        // The sender is released at this point, before the window is woken.
        ReplyMessage(TRUE);
        // The file is opened at the loop's next idle step: wake the loop.
        PostMessageW(m_hwnd, WM_NULL, 0, 0);
        return TRUE;
    }
    case WM_CLOSE:
        // The window stays until the program ends, which is soon: other
        // starts find a closing program by it and wait for its end. Hiding
        // or destroying it first would make Wine wait up to 2 s for a
        // window manager to confirm the unmapping.
        if (m_events.OnQueryClose())
            PostQuitMessage(0);
        return 0;
    case WM_QUERYENDSESSION: {
        // A refusal names its reason until the rule allows the end again.
        const std::string reason = m_events.OnQueryEndSession(true);
        // An empty reason lets the session end.
        if (reason.empty())
            return TRUE;
        ShutdownBlockReasonCreate(m_hwnd, Widen(reason).c_str());
        return FALSE;
    }
    case WM_ENDSESSION:
        // A nonzero wParam means the session really is ending.
        if (wParam)
            m_events.OnEndSession();
        return 0;
    case WM_DESTROY:
        // Cleared so that Layout and FormViewPixels no longer use the child handle that is being
        // destroyed.
        m_formView = nullptr;
        PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY:
        // With the handle null, the destructor skips DestroyWindow.
        m_hwnd = nullptr;
        break;
    default:
        break;
    }
    // The cases that break out still get the default handling.
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace zr::win32
