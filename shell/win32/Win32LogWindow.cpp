#include "Win32LogWindow.h"

#include <commctrl.h>

#include <algorithm>

#include "Utf.h"
#include "WindowClass.h"

namespace zr::win32 {

namespace {

constexpr int kClearId = 1;
constexpr int kSaveId = 2;
constexpr wchar_t kClassName[] = L"ZR-VT300DLC.CommLog";

HWND Child(const wchar_t* cls, const wchar_t* text, DWORD style, HWND parent, int id) {
    HWND child = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleW(nullptr), nullptr);
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
    return child;
}

// Esc in any of the log's controls closes it, which hides it.
LRESULT CALLBACK EscapeCloses(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR) {
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        PostMessageW(GetParent(hwnd), WM_CLOSE, 0, 0);
        return 0;
    }
    if (message == WM_CHAR && wParam == 0x1B)
        return 0; // no beep for the Esc already taken
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

} // namespace

Win32LogWindow::Win32LogWindow(ui::ILogWindowEvents& events, HWND owner) : m_events(events) {
    RegisterWindowClass(kClassName);
    m_hwnd = CreateWindowExW(0, kClassName, L"Communication Log", WS_OVERLAPPEDWINDOW,
                             CW_USEDEFAULT, CW_USEDEFAULT, 560, 400, owner, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_edit = Child(L"EDIT", L"",
                   WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
                       ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                   m_hwnd, 100);
    SendMessageW(m_edit, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(ANSI_FIXED_FONT)),
                 FALSE);
    // The lines are put in by EM_REPLACESEL, which keeps to the edit's limit.
    SendMessageW(m_edit, EM_SETLIMITTEXT, 0, 0);
    TEXTMETRICW tm{};
    HDC dc = GetDC(m_edit);
    HGDIOBJ old = SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(m_edit, dc);
    m_lineHeight = tm.tmHeight;
    m_clear = Child(L"BUTTON", L"Clear", WS_TABSTOP | BS_PUSHBUTTON, m_hwnd, kClearId);
    m_save = Child(L"BUTTON", L"Save...", WS_TABSTOP | BS_PUSHBUTTON, m_hwnd, kSaveId);
    for (HWND child : {m_edit, m_clear, m_save})
        SetWindowSubclass(child, EscapeCloses, 1, 0);
    SetWindowLongPtrW(m_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WindowProc));
    Layout();
}

Win32LogWindow::~Win32LogWindow() {
    if (m_hwnd) {
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hwnd);
    }
}

void Win32LogWindow::SetTitle(std::string_view utf8) {
    SetWindowTextW(m_hwnd, Widen(utf8).c_str());
}

void Win32LogWindow::FitWidthTo(std::string_view utf8) {
    const std::wstring line = Widen(utf8);
    SIZE text{};
    HDC dc = GetDC(m_edit);
    HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(m_edit, WM_GETFONT, 0, 0)));
    GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &text);
    SelectObject(dc, old);
    ReleaseDC(m_edit, dc);
    const DWORD margins = static_cast<DWORD>(SendMessageW(m_edit, EM_GETMARGINS, 0, 0));
    // The edit's border, its margins and its vertical scroll bar, then the
    // frame around the client area.
    RECT frame{0, 0,
               text.cx + 2 * GetSystemMetrics(SM_CXEDGE) + LOWORD(margins) + HIWORD(margins) +
                   GetSystemMetrics(SM_CXVSCROLL) + 2,
               0};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(m_hwnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(m_hwnd, GWL_EXSTYLE)));
    RECT workArea{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    const int width = std::min<int>(frame.right - frame.left, workArea.right - workArea.left);
    RECT window{};
    GetWindowRect(m_hwnd, &window);
    SetWindowPos(m_hwnd, nullptr, 0, 0, width, window.bottom - window.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The edit follows the lines one change at a time: setting its whole text
// again made it measure every line anew, so each exchange of a long session
// cost more than the one before (tens of milliseconds of processor time a
// row under Wine, which a busy PC turned into a long wait at each turn of
// the line). While the window is hidden the lines are only kept; the edit
// gets them when it is shown.
void Win32LogWindow::AppendLine(std::string_view utf8) {
    m_lines.emplace_back(utf8);
    if (!InStep())
        return;
    KeepingView(0, [&] {
        const int length = GetWindowTextLengthW(m_edit);
        ReplaceRange(length, length, Widen(utf8) + L"\r\n");
    });
}

void Win32LogWindow::ReplaceLastLine(std::string_view utf8) {
    if (m_lines.empty()) {
        AppendLine(utf8);
        return;
    }
    m_lines.back() = utf8;
    if (!InStep())
        return;
    const auto last = static_cast<WPARAM>(m_lines.size() - 1);
    KeepingView(0, [&] {
        const int start = static_cast<int>(SendMessageW(m_edit, EM_LINEINDEX, last, 0));
        const int next = static_cast<int>(SendMessageW(m_edit, EM_LINEINDEX, last + 1, 0));
        ReplaceRange(start, next, Widen(utf8) + L"\r\n");
    });
}

void Win32LogWindow::RemoveFirstLines(int count) {
    const auto n =
        std::min<std::size_t>(m_lines.size(), static_cast<std::size_t>(std::max(count, 0)));
    m_lines.erase(m_lines.begin(), m_lines.begin() + static_cast<std::ptrdiff_t>(n));
    if (n == 0 || !InStep())
        return;
    KeepingView(static_cast<int>(n), [&] {
        const int end = static_cast<int>(SendMessageW(m_edit, EM_LINEINDEX, n, 0));
        ReplaceRange(0, end, L"");
    });
}

void Win32LogWindow::Clear() {
    m_lines.clear();
    m_stale = false;
    SetWindowTextW(m_edit, L"");
}

std::string Win32LogWindow::Text() const {
    std::string text;
    for (const std::string& line : m_lines)
        text += line + '\n';
    return text;
}

std::string Win32LogWindow::ShownText() const {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(m_edit)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(m_edit, text.data(), static_cast<int>(text.size()))));
    std::erase(text, L'\r');
    return Narrow(text);
}

void Win32LogWindow::ShowWindow(bool show) {
    if (show)
        CatchUp();
    ::ShowWindow(m_hwnd, show ? SW_SHOW : SW_HIDE);
}

bool Win32LogWindow::IsWindowVisible() const {
    return m_hwnd && ::IsWindowVisible(m_hwnd);
}

void Win32LogWindow::Activate() {
    CatchUp();
    ::ShowWindow(m_hwnd, SW_SHOW);
    SetForegroundWindow(m_hwnd);
    SetFocus(m_edit);
}

// True when the edit is to take the change now: it is shown and has every
// earlier line. A hidden window's edit falls behind until it is shown.
bool Win32LogWindow::InStep() {
    if (!IsWindowVisible()) {
        m_stale = true;
        return false;
    }
    if (m_stale) {
        CatchUp();
        return false;
    }
    return true;
}

// The whole text at once, scrolled to its last line.
void Win32LogWindow::CatchUp() {
    if (!m_stale)
        return;
    m_stale = false;
    std::wstring text;
    for (const std::string& line : m_lines)
        text += Widen(line) + L"\r\n";
    SetWindowTextW(m_edit, text.c_str());
    const int length = GetWindowTextLengthW(m_edit);
    SendMessageW(m_edit, EM_SETSEL, length, length);
    SendMessageW(m_edit, EM_SCROLLCARET, 0, 0);
}

void Win32LogWindow::ReplaceRange(int start, int end, const std::wstring& text) {
    SendMessageW(m_edit, EM_SETSEL, static_cast<WPARAM>(start), end);
    SendMessageW(m_edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

// The view stays at the last line when it was there, else on the lines it
// showed (`removedAbove` lines above them gone).
void Win32LogWindow::KeepingView(int removedAbove, const std::function<void()>& change) {
    const int lines = static_cast<int>(SendMessageW(m_edit, EM_GETLINECOUNT, 0, 0));
    const int first = static_cast<int>(SendMessageW(m_edit, EM_GETFIRSTVISIBLELINE, 0, 0));
    RECT r;
    GetClientRect(m_edit, &r);
    const int visible = m_lineHeight > 0 ? r.bottom / m_lineHeight : 1;
    const bool atEnd = first + visible >= lines - 1;
    change();
    if (atEnd) {
        const int length = GetWindowTextLengthW(m_edit);
        SendMessageW(m_edit, EM_SETSEL, length, length);
        SendMessageW(m_edit, EM_SCROLLCARET, 0, 0);
        return;
    }
    const int now = static_cast<int>(SendMessageW(m_edit, EM_GETFIRSTVISIBLELINE, 0, 0));
    SendMessageW(m_edit, EM_LINESCROLL, 0, std::max(0, first - removedAbove) - now);
}

void Win32LogWindow::Layout() {
    RECT client;
    GetClientRect(m_hwnd, &client);
    const int button = 24, gap = 6, width = 80;
    MoveWindow(m_edit, 0, 0, client.right, client.bottom - button - 2 * gap, TRUE);
    MoveWindow(m_clear, gap, client.bottom - button - gap, width, button, TRUE);
    MoveWindow(m_save, 2 * gap + width, client.bottom - button - gap, width, button, TRUE);
}

LRESULT CALLBACK Win32LogWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Win32LogWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self) {
        switch (message) {
        case WM_COMMAND:
            if (LOWORD(wParam) == kClearId && HIWORD(wParam) == BN_CLICKED)
                self->m_events.OnClearClicked();
            if (LOWORD(wParam) == kSaveId && HIWORD(wParam) == BN_CLICKED)
                self->m_events.OnSaveClicked();
            return 0;
        case WM_SIZE:
            self->Layout();
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE) {
                ::ShowWindow(hwnd, SW_HIDE);
                return 0;
            }
            break;
        case WM_CLOSE:
            // Closing hides it; the log keeps its lines.
            ::ShowWindow(hwnd, SW_HIDE);
            return 0;
        case WM_NCDESTROY:
            self->m_hwnd = nullptr;
            break;
        default:
            break;
        }
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace zr::win32
