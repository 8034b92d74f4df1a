/*
 * Creates a two-part status bar on the frame and keeps the second part as wide as a sizing text
 * measured once in Create. Resize recomputes the split from that width, and SetText and Text write
 * and read a part's text, converting between UTF-8 and UTF-16.
 */
#include "StatusBar.h"

#include <commctrl.h>

#include "Utf.h"

namespace zr::win32 {

bool StatusBar::Create(HWND frame, int id, const std::string& secondPaneSizingText) {
    m_hwnd = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0,
                             0, 0, frame, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             GetModuleHandleW(nullptr), nullptr);
    if (!m_hwnd)
        return false;
    HDC dc = GetDC(m_hwnd);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(m_hwnd, WM_GETFONT, 0, 0)));
    const std::wstring text = Widen(secondPaneSizingText);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(m_hwnd, dc);
    int borders[3] = {};
    SendMessageW(m_hwnd, SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
    // The width is the measured text, plus the gap between parts on each side, the edges, and one
    // scroll-bar width of room for the size grip.
    m_secondPaneWidth =
        size.cx + 2 * borders[2] + 2 * GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXVSCROLL);
    Resize();
    return true;
}

void StatusBar::Resize() {
    // A status bar given WM_SIZE moves and sizes itself along its parent's bottom, so the client
    // width read next is current.
    SendMessageW(m_hwnd, WM_SIZE, 0, 0);
    RECT client;
    GetClientRect(m_hwnd, &client);
    // Right edges of the parts, where -1 reaches the bar's end: a 640-pixel bar with an 80-pixel
    // second part gives {560, -1}. A bar narrower than the part gives 0.
    int parts[2] = {client.right - m_secondPaneWidth, -1};
    if (parts[0] < 0)
        parts[0] = 0;
    SendMessageW(m_hwnd, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
}

// A text the pane shows already is not painted again: a long operation
// says the same at each of its steps, and each paint under Wine is a trip
// to the X server, which a busy PC makes wait.
void StatusBar::SetText(int pane, const std::string& utf8) {
    if (Text(pane) == utf8)
        return;
    SendMessageW(m_hwnd, SB_SETTEXTW, static_cast<WPARAM>(pane),
                 reinterpret_cast<LPARAM>(Widen(utf8).c_str()));
    RedrawWindow(m_hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

std::string StatusBar::Text(int pane) const {
    // The low word is the length in characters; the high word holds drawing flags.
    const LRESULT length =
        LOWORD(SendMessageW(m_hwnd, SB_GETTEXTLENGTHW, static_cast<WPARAM>(pane), 0));
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(m_hwnd, SB_GETTEXTW, static_cast<WPARAM>(pane),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return Narrow(text);
}

int StatusBar::Height() const {
    RECT r;
    GetWindowRect(m_hwnd, &r);
    return r.bottom - r.top;
}

} // namespace zr::win32
