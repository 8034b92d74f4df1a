#include "Win32Dialog.h"

#include <commctrl.h>

#include <algorithm>

#include "GlyphFallback.h"
#include "Utf.h"
#include "WindowClass.h"

namespace zr::win32 {

namespace {

// Every live dialog, for the message loops' IsDialogMessage.
std::vector<HWND>& LiveDialogs() {
    static std::vector<HWND> dialogs;
    return dialogs;
}

// Moves a top-level window to the middle of its owner, or of the work area
// when it has no owner on the screen, and within the work area.
void CentreOnOwner(HWND window) {
    RECT own{};
    GetWindowRect(window, &own);
    HWND owner = GetWindow(window, GW_OWNER);
    const bool onOwner = owner && IsWindowVisible(owner) && !IsIconic(owner);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(onOwner ? owner : window, MONITOR_DEFAULTTOPRIMARY),
                    &monitor);
    const RECT& work = monitor.rcWork;
    RECT around = work;
    if (onOwner)
        GetWindowRect(owner, &around);
    const LONG width = own.right - own.left;
    const LONG height = own.bottom - own.top;
    LONG x = around.left + (around.right - around.left - width) / 2;
    LONG y = around.top + (around.bottom - around.top - height) / 2;
    // Kept on the owner's monitor, its caption first when it is too tall.
    x = std::max(work.left, std::min(x, work.right - width));
    y = std::max(work.top, std::min(y, work.bottom - height));
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
}

} // namespace

Win32Dialog::Win32Dialog(const DialogTemplate& dialog, DialogFrame frame, DialogHandlers handlers)
    : m_template(dialog), m_frame(frame), m_handlers(std::move(handlers)),
      m_words(BuildDialogTemplate(dialog, frame)), m_groups(dialog) {}

Win32Dialog::~Win32Dialog() {
    Destroy();
}

bool Win32Dialog::Create(HWND parent) {
    if (m_hwnd)
        return true;
    auto* dlg = reinterpret_cast<LPCDLGTEMPLATEW>(m_words.data());
    m_hwnd = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), dlg, parent, DialogProc,
                                        reinterpret_cast<LPARAM>(this));
    return m_hwnd != nullptr;
}

void Win32Dialog::Destroy() {
    if (!m_hwnd)
        return;
    if (m_modalRunning)
        EndModal(IDCANCEL);
    HWND hwnd = m_hwnd;
    DestroyWindow(hwnd); // WM_NCDESTROY forgets the handle
    m_hwnd = nullptr;
}

int Win32Dialog::RunModal(HWND owner) {
    if (!Create(owner))
        return -1;
    const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (owner)
        EnableWindow(owner, FALSE);
    ShowWindow(m_hwnd, SW_SHOW);
    m_modalRunning = true;
    m_modalResult = IDCANCEL;
    MSG msg;
    bool quit = false;
    while (m_modalRunning) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            quit = got == 0;
            m_modalRunning = false;
            break;
        }
        if (!PreTranslate(msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // Enabled before hiding, so the owner gets the activation back. The
    // window stays (hidden) for its owner to read until it is destroyed.
    if (owner && ownerWasEnabled)
        EnableWindow(owner, TRUE);
    if (m_hwnd)
        ShowWindow(m_hwnd, SW_HIDE);
    if (owner)
        SetActiveWindow(owner);
    if (quit)
        PostQuitMessage(static_cast<int>(msg.wParam));
    return m_modalResult;
}

void Win32Dialog::EndModal(int result) {
    m_modalResult = result;
    m_modalRunning = false;
    // Wakes the modal loop, which may be waiting in GetMessage.
    if (m_hwnd)
        PostMessageW(m_hwnd, WM_NULL, 0, 0);
}

HWND Win32Dialog::Control(int id) const {
    return m_hwnd ? GetDlgItem(m_hwnd, id) : nullptr;
}

std::vector<int> Win32Dialog::RadioGroup(int radioId) const {
    const std::span<const int> group = m_groups.GroupOf(radioId);
    return {group.begin(), group.end()};
}

void Win32Dialog::SetChecked(int id, bool checked) {
    if (checked)
        for (int other : RadioGroup(id))
            if (other != id)
                SendMessageW(Control(other), BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageW(Control(id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool Win32Dialog::IsChecked(int id) const {
    return SendMessageW(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

int Win32Dialog::CheckedRadio(int radioId) const {
    for (int id : RadioGroup(radioId))
        if (IsChecked(id))
            return id;
    return 0;
}

void Win32Dialog::Enable(int id, bool enable) {
    EnableWindow(Control(id), enable ? TRUE : FALSE);
}

bool Win32Dialog::IsEnabled(int id) const {
    return IsWindowEnabled(Control(id)) != FALSE;
}

void Win32Dialog::Show(int id, bool show) {
    ShowWindow(Control(id), show ? SW_SHOW : SW_HIDE);
}

bool Win32Dialog::IsVisible(int id) const {
    return (GetWindowLongW(Control(id), GWL_STYLE) & WS_VISIBLE) != 0;
}

void Win32Dialog::SetText(int id, const std::string& utf8) {
    // An edit reports EN_CHANGE for any change; only the user's is an event.
    ++m_silent;
    SetWindowTextW(Control(id), Widen(utf8).c_str());
    --m_silent;
    FitFont(Control(id));
}

// The dialog's font stays wherever it has every glyph of the text, so the
// dialog-unit layout holds; elsewhere the control gets a face that has them.
void Win32Dialog::FitFont(HWND control) {
    if (!control)
        return;
    const std::wstring text = WindowText(control);
    auto own = std::find_if(m_controlFonts.begin(), m_controlFonts.end(),
                            [control](const auto& entry) { return entry.first == control; });
    const auto dialogFont = reinterpret_cast<HFONT>(SendMessageW(m_hwnd, WM_GETFONT, 0, 0));
    HFONT font = CreateFallbackFont(dialogFont, text);
    if (!font && own == m_controlFonts.end())
        return;
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font : dialogFont), TRUE);
    if (own != m_controlFonts.end()) {
        DeleteObject(own->second);
        m_controlFonts.erase(own);
    }
    if (font)
        m_controlFonts.emplace_back(control, font);
}

void Win32Dialog::FreeControlFonts() {
    for (const auto& [control, font] : m_controlFonts)
        DeleteObject(font);
    m_controlFonts.clear();
}

std::string Win32Dialog::Text(int id) const {
    return Narrow(WindowText(Control(id)));
}

void Win32Dialog::SetScrollRange(int id, int minimum, int maximum) {
    SCROLLINFO info{sizeof info, SIF_RANGE, minimum, maximum, 0, 0, 0};
    SetScrollInfo(Control(id), SB_CTL, &info, TRUE);
}

void Win32Dialog::SetScrollPos(int id, int position) {
    SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, position, 0};
    SetScrollInfo(Control(id), SB_CTL, &info, TRUE);
}

int Win32Dialog::ScrollPos(int id) const {
    SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(Control(id), SB_CTL, &info);
    return info.nPos;
}

void Win32Dialog::SetFocus(int id) {
    // Through the dialog manager, so the default push button follows.
    SendMessageW(m_hwnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Control(id)), TRUE);
}

void Win32Dialog::SetTimer(unsigned timerId, unsigned milliseconds) {
    ::SetTimer(m_hwnd, timerId, milliseconds, nullptr);
}

void Win32Dialog::KillTimer(unsigned timerId) {
    ::KillTimer(m_hwnd, timerId);
}

bool Win32Dialog::PreTranslate(MSG& msg) {
    for (HWND dialog : LiveDialogs())
        if ((msg.hwnd == dialog || IsChild(dialog, msg.hwnd)) && IsDialogMessageW(dialog, &msg))
            return true;
    return false;
}

void Win32Dialog::MakeSurfaces() {
    int index = 0;
    for (const ControlTemplate& control : m_template.controls) {
        if (control.kind == ControlKind::BlackFrame)
            SetWindowSubclass(Control(control.id), SurfaceProc, 1,
                              reinterpret_cast<DWORD_PTR>(this));
        if (control.kind == ControlKind::Icon) {
            // The program's icon 128; controls nothing refers to share an id,
            // so the icon is found by its place among the children.
            HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128));
            if (!icon)
                icon = LoadIconW(nullptr, IDI_APPLICATION);
            SendMessageW(NthChild(index), STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
        }
        ++index;
    }
}

HWND Win32Dialog::NthChild(int index) const {
    HWND child = GetWindow(m_hwnd, GW_CHILD);
    while (child && index-- > 0)
        child = GetWindow(child, GW_HWNDNEXT);
    return child;
}

LRESULT CALLBACK Win32Dialog::SurfaceProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR, DWORD_PTR refData) {
    auto* self = reinterpret_cast<Win32Dialog*>(refData);
    if (message == WM_PAINT && self->m_handlers.paint) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rect;
        GetClientRect(hwnd, &rect);
        FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        FrameRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        self->m_handlers.paint(GetDlgCtrlID(hwnd), dc, rect);
        EndPaint(hwnd, &ps);
        return 0;
    }
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(hwnd, SurfaceProc, 1);
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

void Win32Dialog::OnScroll(HWND bar, int code, int thumb) {
    if (!bar || !m_handlers.scroll)
        return;
    // Up-down controls report their own changes as scrolls too; they are
    // reported through UDN_DELTAPOS only.
    const int id = GetDlgCtrlID(bar);
    const auto control = std::find_if(m_template.controls.begin(), m_template.controls.end(),
                                      [id](const ControlTemplate& c) { return c.id == id; });
    if (control == m_template.controls.end() ||
        (control->kind != ControlKind::HScrollBar && control->kind != ControlKind::VScrollBar))
        return;
    SCROLLINFO info{sizeof info, SIF_POS | SIF_RANGE | SIF_TRACKPOS, 0, 0, 0, 0, 0};
    GetScrollInfo(bar, SB_CTL, &info);
    int position = info.nPos;
    // The message carries 16 bits of the thumb; a wider bar is asked for its track position.
    if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION)
        position = info.nMax > 0xFFFF ? info.nTrackPos : thumb;
    m_handlers.scroll(GetDlgCtrlID(bar), {code, position});
}

INT_PTR CALLBACK Win32Dialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<Win32Dialog*>(lParam);
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        self->m_hwnd = hwnd;
        LiveDialogs().push_back(hwnd);
        self->MakeSurfaces();
        for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            self->FitFont(child);
        HWND focus = GetFocus();
        if (self->m_handlers.init)
            self->m_handlers.init();
        // The dialog manager gives the first tab stop the focus unless the
        // owner put it elsewhere.
        return GetFocus() == focus ? TRUE : FALSE;
    }
    auto* self = reinterpret_cast<Win32Dialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    if (!self)
        return FALSE;
    if (message == WM_NCDESTROY) {
        auto& live = LiveDialogs();
        live.erase(std::remove(live.begin(), live.end(), hwnd), live.end());
        SetWindowLongPtrW(hwnd, DWLP_USER, 0);
        self->m_hwnd = nullptr;
        // The controls have gone before their dialog.
        self->FreeControlFonts();
        return FALSE;
    }
    return self->Handle(message, wParam, lParam);
}

INT_PTR Win32Dialog::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (m_silent && HIWORD(wParam) == EN_CHANGE)
            return TRUE;
        if (m_handlers.command) {
            m_handlers.command(LOWORD(wParam), HIWORD(wParam));
            return TRUE;
        }
        // A dialog nobody handles still closes on OK and Cancel.
        if ((LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) && m_modalRunning) {
            EndModal(LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    case WM_HSCROLL:
    case WM_VSCROLL:
        OnScroll(reinterpret_cast<HWND>(lParam), LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->code == UDN_DELTAPOS && m_handlers.upDownDelta) {
            const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
            const bool refuse = m_handlers.upDownDelta(static_cast<int>(header->idFrom),
                                                       change->iPos, change->iDelta);
            SetWindowLongPtrW(m_hwnd, DWLP_MSGRESULT, refuse ? TRUE : FALSE);
            return TRUE;
        }
        return FALSE;
    }
    case WM_SHOWWINDOW:
        // Shown by the program (not as its owner is restored): a window of
        // its own is centred on its owner each time, until the user moves it.
        if (wParam && lParam == 0 && m_frame == DialogFrame::Popup && !m_movedByUser)
            CentreOnOwner(m_hwnd);
        return FALSE;
    case WM_ENTERSIZEMOVE:
        m_movedByUser = true;
        return FALSE;
    case WM_TIMER:
        if (m_handlers.timer)
            m_handlers.timer(static_cast<unsigned>(wParam));
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace zr::win32
