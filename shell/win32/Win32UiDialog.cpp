/*
 * Adapts one dialog template to the seam's dialog interface. The constructor builds the underlying
 * dialog as a child form view or a popup and wires its init, command, scroll, up-down, timer and
 * paint handlers to calls on the seam's events. It also subclasses each scroll bar. Controls are
 * found by id, and their kind, read from the template, decides whether range and position calls
 * become progress-bar, up-down or scroll-bar messages. Scroll bars keep two pieces of state: the
 * set of ids owed an EndScroll after CancelTracking, and a counter that hides the bar's own
 * SB_ENDSCROLL during a cancel. A cancelled press is then closed when the bar's real end arrives
 * or when the user next presses the bar.
 */
#include "Win32UiDialog.h"

#include <commctrl.h>

#include "Utf.h"
#include "WindowClass.h"

namespace zr::win32 {

// The seam's scroll codes are the dialog's SB_ codes in the same order.
static_assert(static_cast<int>(ScrollCode::LineUp) == SB_LINEUP &&
              static_cast<int>(ScrollCode::ThumbTrack) == SB_THUMBTRACK &&
              static_cast<int>(ScrollCode::EndScroll) == SB_ENDSCROLL);

Win32UiDialog::Win32UiDialog(const DialogTemplate& dialog, ui::DialogRole role,
                             ui::IDialogEvents& events, HWND parent)
    : m_events(events), m_parent(parent),
      m_dialog(dialog, role == ui::DialogRole::FormView ? DialogFrame::Child : DialogFrame::Popup,
               Handlers()) {
    // Every role has its window from the start, hidden: the rule sets the
    // controls before a modal dialog runs.
    m_dialog.Create(parent);
    // Subclassing needs the bar windows, so it follows Create. Form views are shown at once inside
    // their parent; other roles stay hidden until shown or run modally.
    WatchPresses();
    if (role == ui::DialogRole::FormView)
        ::ShowWindow(m_dialog.Handle(), SW_SHOW);
}

Win32UiDialog::~Win32UiDialog() {
    // The tooltip window exists only if SetToolTip made one; it is destroyed here.
    if (m_toolTips)
        DestroyWindow(m_toolTips);
}

DialogHandlers Win32UiDialog::Handlers() {
    DialogHandlers h;
    h.init = [this] {
        // A fresh bar has the range 0..0 until its rule sets one.
        for (const ControlTemplate& control : m_dialog.Template().controls)
            if (control.kind == ControlKind::HScrollBar || control.kind == ControlKind::VScrollBar)
                m_dialog.SetScrollRange(control.id, 0, 0);
    };
    // Only four notifications reach the seam. List-box codes count only for controls the template
    // marks as list boxes, since the same numbers mean other things for other controls.
    h.command = [this](int id, int code) {
        if (code == BN_CLICKED)
            m_events.OnCommand(id, ui::Notify::Clicked);
        else if (code == EN_CHANGE)
            m_events.OnCommand(id, ui::Notify::Changed);
        else if (code == LBN_SELCHANGE && List(id))
            m_events.OnCommand(id, ui::Notify::Selected);
        else if (code == LBN_DBLCLK && List(id))
            m_events.OnCommand(id, ui::Notify::DoubleClicked);
    };
    h.scroll = [this](int id, ScrollRequest request) {
        if (request.code == SB_ENDSCROLL) {
            // The bar's own end of a cancelled press: the user's release is still to come.
            if (m_cancelling)
                return;
            // A real end clears any release owed from an earlier cancel, so EndCancelledPress
            // won't send a second EndScroll for it.
            m_releaseOwed.erase(id);
        }
        // The cast relies on the static_assert above that the seam's codes equal the SB_ codes.
        m_events.OnScroll(id, static_cast<ScrollCode>(request.code), request.position);
    };
    h.upDownDelta = [this](int id, int, int delta) {
        // The arrow the user pressed, whichever way the range runs; the rule
        // changes the buddy, so the control itself never moves.
        const auto range = SendMessageW(m_dialog.Control(id), UDM_GETRANGE, 0, 0);
        // UDM_GETRANGE packs the maximum in the low word and the minimum in the high word. With
        // minimum 0 and maximum 10 it isn't reversed, and a positive delta is the up arrow. With
        // minimum 10 and maximum 0 the up arrow gives a negative delta, and the flip still reports
        // +1.
        const bool reversed = static_cast<short>(HIWORD(range)) > static_cast<short>(LOWORD(range));
        const bool up = (delta > 0) != reversed;
        m_events.OnUpDown(id, up ? +1 : -1);
        return true;
    };
    h.timer = [this](unsigned timerId) { m_events.OnTimer(static_cast<int>(timerId)); };
    h.paint = [this](int id, HDC dc, const RECT& rect) { Paint(id, dc, rect); };
    return h;
}

// Linear search of the template. An id not in it is treated as a Label, so the bar, up-down,
// progress and list tests are all false for it.
ControlKind Win32UiDialog::KindOf(int id) const {
    for (const ControlTemplate& control : m_dialog.Template().controls)
        if (control.id == id)
            return control.kind;
    return ControlKind::Label;
}

bool Win32UiDialog::IsScrollBar(int id) const {
    const ControlKind kind = KindOf(id);
    // Needs both a bar kind in the template and an existing control window.
    return m_dialog.Control(id) &&
           (kind == ControlKind::HScrollBar || kind == ControlKind::VScrollBar);
}

// A bar says when a press ends (SB_ENDSCROLL at the button's or key's
// release); a press on it is watched for the release still owed by a
// cancelled one.
void Win32UiDialog::WatchPresses() {
    // Every bar gets subclass id 1 with this object as reference data, which BarProc reads back.
    for (const ControlTemplate& control : m_dialog.Template().controls)
        if (IsScrollBar(control.id))
            SetWindowSubclass(m_dialog.Control(control.id), BarProc, 1,
                              reinterpret_cast<DWORD_PTR>(this));
}

LRESULT CALLBACK Win32UiDialog::BarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR, DWORD_PTR refData) {
    auto* self = reinterpret_cast<Win32UiDialog*>(refData);
    // Bit 30: the key was down already (a repeat of a held key).
    const bool freshKey = message == WM_KEYDOWN && !(lParam & (1L << 30));
    // A new click, double-click or first key-down on a bar closes any press CancelTracking cut
    // off. That happens before the bar handles the new press, so the events see the old EndScroll
    // first.
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || freshKey)
        self->EndCancelledPress(GetDlgCtrlID(bar));
    // The subclass is removed on the bar's last message, so no later message reaches this object
    // through that window.
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(bar, BarProc, 1);
    return DefSubclassProc(bar, message, wParam, lParam);
}

void Win32UiDialog::EndCancelledPress(int id) {
    // erase returns 1 only when a release was owed, so each cancelled press gets at most one
    // EndScroll, carrying the bar's current position.
    if (m_releaseOwed.erase(id))
        m_events.OnScroll(id, ScrollCode::EndScroll, ScrollPos(id));
}

// WM_CANCELMODE ends the bar's tracking and takes its mouse capture. A bar
// that ends a press only at the button's release, its repeat timer with it,
// is told of one away from its arrows.
void Win32UiDialog::CancelTracking(int id) {
    if (!IsScrollBar(id))
        return;
    HWND bar = m_dialog.Control(id);
    // The id is marked owed before the messages are sent. The counter wraps both sends, so any
    // SB_ENDSCROLL they cause is swallowed by the scroll handler, and the id stays owed until the
    // user's real release or next press.
    m_releaseOwed.insert(id);
    ++m_cancelling;
    SendMessageW(bar, WM_CANCELMODE, 0, 0);
    SendMessageW(bar, WM_LBUTTONUP, 0, MAKELPARAM(-1, -1));
    --m_cancelling;
}

bool Win32UiDialog::IsUpDown(int id) const {
    return m_dialog.Control(id) && KindOf(id) == ControlKind::UpDown;
}

bool Win32UiDialog::IsProgressBar(int id) const {
    return m_dialog.Control(id) && KindOf(id) == ControlKind::ProgressBar;
}

// Returns null for ids that aren't list boxes, which makes the list calls below do nothing and the
// command handler ignore LBN_ codes for them.
HWND Win32UiDialog::List(int id) const {
    return KindOf(id) == ControlKind::ListBox ? m_dialog.Control(id) : nullptr;
}

// LB_SETCURSEL and LB_RESETCONTENT send no LBN_SELCHANGE: the rule's calls stay silent.
void Win32UiDialog::SetListItems(int id, const std::vector<std::string>& utf8Rows) {
    HWND list = List(id);
    if (!list)
        return;
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (const std::string& row : utf8Rows) {
        const std::wstring text = Widen(row);
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
}

std::vector<std::string> Win32UiDialog::ListItems(int id) const {
    std::vector<std::string> rows;
    HWND list = List(id);
    const LRESULT count = list ? SendMessageW(list, LB_GETCOUNT, 0, 0) : 0;
    for (LRESULT i = 0; i < count; ++i) {
        std::wstring text(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)), L'\0');
        SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
        rows.push_back(Narrow(text));
    }
    return rows;
}

void Win32UiDialog::SetListSelection(int id, int row) {
    if (HWND list = List(id))
        SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
}

int Win32UiDialog::ListSelection(int id) const {
    HWND list = List(id);
    const LRESULT row = list ? SendMessageW(list, LB_GETCURSEL, 0, 0) : LB_ERR;
    // No selection (LB_ERR) and a missing list both give -1.
    return row == LB_ERR ? -1 : static_cast<int>(row);
}

void Win32UiDialog::SetToolTip(int id, std::string_view utf8) {
    HWND control = m_dialog.Control(id);
    if (!control)
        return;
    // One tooltip control serves every control of the dialog. TTF_IDISHWND names each tool by the
    // control's window, and TTF_SUBCLASS lets the tooltip watch that control's mouse messages
    // itself.
    if (!m_toolTips)
        m_toolTips =
            CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_dialog.Handle(), nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    std::wstring text = Widen(utf8);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = m_dialog.Handle();
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = text.data();
    // Deleting before adding means a second call for the same control replaces its tip instead of
    // adding another tool.
    SendMessageW(m_toolTips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(m_toolTips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void Win32UiDialog::SetScrollRange(int id, int minimum, int maximum) {
    if (IsProgressBar(id)) {
        // It repaints at every range it is given, the same one too.
        const ui::ScrollRange range{minimum, std::max(minimum, maximum)};
        if (GetScrollRange(id) != range)
            SendMessageW(m_dialog.Control(id), PBM_SETRANGE32, static_cast<WPARAM>(range.minimum),
                         range.maximum);
    } else if (IsUpDown(id))
        SendMessageW(m_dialog.Control(id), UDM_SETRANGE32, static_cast<WPARAM>(minimum), maximum);
    else
        m_dialog.SetScrollRange(id, minimum, maximum);
}

ui::ScrollRange Win32UiDialog::GetScrollRange(int id) const {
    HWND control = m_dialog.Control(id);
    if (!control)
        return {};
    if (IsProgressBar(id)) {
        PBRANGE range{};
        SendMessageW(control, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
        return {range.iLow, range.iHigh};
    }
    if (IsUpDown(id)) {
        int minimum = 0, maximum = 0;
        SendMessageW(control, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&minimum),
                     reinterpret_cast<LPARAM>(&maximum));
        return {minimum, maximum};
    }
    // SIF_RANGE asks for nMin and nMax only.
    SCROLLINFO info{sizeof info, SIF_RANGE, 0, 0, 0, 0, 0};
    GetScrollInfo(control, SB_CTL, &info);
    return {info.nMin, info.nMax};
}

void Win32UiDialog::SetScrollPos(int id, int position) {
    // The control's kind picks the message; scroll bars go through the dialog's own position
    // setter.
    if (IsProgressBar(id))
        SendMessageW(m_dialog.Control(id), PBM_SETPOS, static_cast<WPARAM>(position), 0);
    else if (IsUpDown(id))
        SendMessageW(m_dialog.Control(id), UDM_SETPOS32, 0, position);
    else
        m_dialog.SetScrollPos(id, position);
}

int Win32UiDialog::ScrollPos(int id) const {
    // An id with no control window reports position 0.
    if (!m_dialog.Control(id))
        return 0;
    if (IsProgressBar(id))
        return static_cast<int>(SendMessageW(m_dialog.Control(id), PBM_GETPOS, 0, 0));
    if (IsUpDown(id))
        return static_cast<int>(SendMessageW(m_dialog.Control(id), UDM_GETPOS32, 0, 0));
    return m_dialog.ScrollPos(id);
}

int Win32UiDialog::FocusedControl() const {
    HWND focus = GetFocus();
    HWND dialog = m_dialog.Handle();
    // Focus elsewhere, including in another top-level window, gives kNoControl.
    if (!focus || !dialog || !IsChild(dialog, focus))
        return ui::kNoControl;
    // An edit inside a control (none in these templates) counts as its control.
    while (GetParent(focus) != dialog)
        focus = GetParent(focus);
    return GetDlgCtrlID(focus);
}

void Win32UiDialog::SetSurface(int id, ui::SurfacePainter painter) {
    // Setting or replacing a painter invalidates the control with erase, so it repaints with the
    // new painter.
    m_surfaces[id] = std::move(painter);
    InvalidateSurface(id);
}

void Win32UiDialog::InvalidateSurface(int id) {
    if (HWND control = m_dialog.Control(id))
        InvalidateRect(control, nullptr, TRUE);
}

void Win32UiDialog::Paint(int id, HDC dc, const RECT& rect) {
    const auto surface = m_surfaces.find(id);
    // With no painter, or an empty one, nothing is drawn here.
    if (surface == m_surfaces.end() || !surface->second)
        return;
    // The painter gets the rectangle's width and height, and its inner rectangle is used in the
    // same device coordinates. For example, given 100x20 and returning x 0, width 40, the left 40
    // pixels are filled with the fill colour over the background.
    const ui::SurfaceFill fill = surface->second(rect.right - rect.left, rect.bottom - rect.top);
    auto brush = [](ui::Rgb c) { return CreateSolidBrush(RGB(c.red, c.green, c.blue)); };
    HBRUSH background = brush(fill.background);
    FillRect(dc, &rect, background);
    // Each brush is created and deleted within the call, so no GDI object is held between paints.
    DeleteObject(background);
    const RECT inner{fill.rect.x, fill.rect.y, fill.rect.x + fill.rect.width,
                     fill.rect.y + fill.rect.height};
    HBRUSH foreground = brush(fill.fill);
    FillRect(dc, &inner, foreground);
    DeleteObject(foreground);
}

void Win32UiDialog::SetTitle(std::string_view utf8) {
    if (HWND hwnd = m_dialog.Handle())
        SetWindowTextW(hwnd, Widen(utf8).c_str());
}

std::string Win32UiDialog::Title() const {
    HWND hwnd = m_dialog.Handle();
    if (!hwnd)
        return {};
    return Narrow(WindowText(hwnd));
}

void Win32UiDialog::ShowWindow(bool show) {
    if (HWND hwnd = m_dialog.Handle())
        ::ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
}

bool Win32UiDialog::IsWindowVisible() const {
    HWND hwnd = m_dialog.Handle();
    return hwnd && ::IsWindowVisible(hwnd);
}

void Win32UiDialog::Activate() {
    HWND hwnd = m_dialog.Handle();
    // With no window, Activate does nothing; otherwise it shows the dialog, brings it to the
    // foreground and makes it active.
    if (!hwnd)
        return;
    ::ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    SetActiveWindow(hwnd);
}

int Win32UiDialog::RunModal() {
    // The window normally exists from the constructor; it is created again only if missing.
    if (!m_dialog.Handle())
        m_dialog.Create(m_parent);
    return m_dialog.RunModal(m_parent);
}

bool Win32UiDialog::SetTimer(int timerId, int milliseconds) {
    HWND hwnd = m_dialog.Handle();
    // The seam's timer id becomes the window timer id, whose ticks reach OnTimer through the timer
    // handler. The result is false when there is no window or SetTimer fails.
    return hwnd && ::SetTimer(hwnd, static_cast<UINT_PTR>(timerId), static_cast<UINT>(milliseconds),
                              nullptr) != 0;
}

} // namespace zr::win32
