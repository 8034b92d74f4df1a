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

void Win32LogWindow::AppendLine(std::string_view utf8) {
    m_lines.emplace_back(utf8);
    Refresh();
}

void Win32LogWindow::ReplaceLastLine(std::string_view utf8) {
    if (m_lines.empty())
        m_lines.emplace_back(utf8);
    else
        m_lines.back() = utf8;
    Refresh();
}

void Win32LogWindow::RemoveFirstLines(int count) {
    const auto n =
        std::min<std::size_t>(m_lines.size(), static_cast<std::size_t>(std::max(count, 0)));
    m_lines.erase(m_lines.begin(), m_lines.begin() + static_cast<std::ptrdiff_t>(n));
    Refresh();
}

void Win32LogWindow::Clear() {
    m_lines.clear();
    Refresh();
}

std::string Win32LogWindow::Text() const {
    std::string text;
    for (const std::string& line : m_lines)
        text += line + '\n';
    return text;
}

void Win32LogWindow::ShowWindow(bool show) {
    ::ShowWindow(m_hwnd, show ? SW_SHOW : SW_HIDE);
}

bool Win32LogWindow::IsWindowVisible() const {
    return m_hwnd && ::IsWindowVisible(m_hwnd);
}

void Win32LogWindow::Activate() {
    ::ShowWindow(m_hwnd, SW_SHOW);
    SetForegroundWindow(m_hwnd);
    SetFocus(m_edit);
}

void Win32LogWindow::Refresh() {
    // Stays at the last line when it was there.
    const int lines = static_cast<int>(SendMessageW(m_edit, EM_GETLINECOUNT, 0, 0));
    const int first = static_cast<int>(SendMessageW(m_edit, EM_GETFIRSTVISIBLELINE, 0, 0));
    RECT r;
    GetClientRect(m_edit, &r);
    TEXTMETRICW tm{};
    HDC dc = GetDC(m_edit);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(m_edit, WM_GETFONT, 0, 0)));
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(m_edit, dc);
    const int visible = tm.tmHeight > 0 ? r.bottom / tm.tmHeight : 1;
    const bool atEnd = first + visible >= lines - 1;

    std::wstring text;
    for (const std::string& line : m_lines)
        text += Widen(line) + L"\r\n";
    SetWindowTextW(m_edit, text.c_str());
    if (atEnd) {
        const int length = GetWindowTextLengthW(m_edit);
        SendMessageW(m_edit, EM_SETSEL, length, length);
        SendMessageW(m_edit, EM_SCROLLCARET, 0, 0);
    } else {
        SendMessageW(m_edit, EM_LINESCROLL, 0, first);
    }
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
