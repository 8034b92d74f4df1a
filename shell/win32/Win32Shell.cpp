#include "Win32Shell.h"

#include <algorithm>
#include <commctrl.h>
#include <commdlg.h>
#include <shlwapi.h>

#include "Prompts.h"
#include "Utf.h"
#include "Win32Frame.h"
#include "Win32LogWindow.h"
#include "WindowClass.h"

namespace zr::win32 {

// The seam's scroll codes are the dialog's SB_ codes in the same order.
static_assert(static_cast<int>(ScrollCode::LineUp) == SB_LINEUP &&
              static_cast<int>(ScrollCode::ThumbTrack) == SB_THUMBTRACK &&
              static_cast<int>(ScrollCode::EndScroll) == SB_ENDSCROLL);

namespace {

bool IsInput(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

void DropQueuedInput() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    while (PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
    while (PeekMessageW(&msg, nullptr, WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK, PM_REMOVE)) {
    }
}

// Hidden windows (dialogs kept for their owners, the closed log, the
// system's own) have nothing to paint; asking each of them costs a trip to
// the window server under Wine between every two exchanges.
BOOL CALLBACK UpdateThreadWindow(HWND hwnd, LPARAM) {
    if (IsWindowVisible(hwnd))
        RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    return TRUE;
}

} // namespace

// ---- dialogs

Win32UiDialog::Win32UiDialog(const DialogTemplate& dialog, ui::DialogRole role,
                             ui::IDialogEvents& events, HWND parent)
    : m_events(events), m_parent(parent),
      m_dialog(dialog, role == ui::DialogRole::FormView ? DialogFrame::Child : DialogFrame::Popup,
               Handlers()) {
    // Every role has its window from the start, hidden: the rule sets the
    // controls before a modal dialog runs.
    m_dialog.Create(parent);
    WatchPresses();
    if (role == ui::DialogRole::FormView)
        ::ShowWindow(m_dialog.Handle(), SW_SHOW);
}

Win32UiDialog::~Win32UiDialog() {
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
            m_releaseOwed.erase(id);
        }
        m_events.OnScroll(id, static_cast<ScrollCode>(request.code), request.position);
    };
    h.upDownDelta = [this](int id, int, int delta) {
        // The arrow the user pressed, whichever way the range runs; the rule
        // changes the buddy, so the control itself never moves.
        const auto range = SendMessageW(m_dialog.Control(id), UDM_GETRANGE, 0, 0);
        const bool reversed = static_cast<short>(HIWORD(range)) > static_cast<short>(LOWORD(range));
        const bool up = (delta > 0) != reversed;
        m_events.OnUpDown(id, up ? +1 : -1);
        return true;
    };
    h.timer = [this](unsigned timerId) { m_events.OnTimer(static_cast<int>(timerId)); };
    h.paint = [this](int id, HDC dc, const RECT& rect) { Paint(id, dc, rect); };
    return h;
}

ControlKind Win32UiDialog::KindOf(int id) const {
    for (const ControlTemplate& control : m_dialog.Template().controls)
        if (control.id == id)
            return control.kind;
    return ControlKind::Label;
}

bool Win32UiDialog::IsScrollBar(int id) const {
    const ControlKind kind = KindOf(id);
    return m_dialog.Control(id) &&
           (kind == ControlKind::HScrollBar || kind == ControlKind::VScrollBar);
}

// A bar says when a press ends (SB_ENDSCROLL at the button's or key's
// release); a press on it is watched for the release still owed by a
// cancelled one.
void Win32UiDialog::WatchPresses() {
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
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || freshKey)
        self->EndCancelledPress(GetDlgCtrlID(bar));
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(bar, BarProc, 1);
    return DefSubclassProc(bar, message, wParam, lParam);
}

void Win32UiDialog::EndCancelledPress(int id) {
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
    return row == LB_ERR ? -1 : static_cast<int>(row);
}

void Win32UiDialog::SetToolTip(int id, std::string_view utf8) {
    HWND control = m_dialog.Control(id);
    if (!control)
        return;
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
    SCROLLINFO info{sizeof info, SIF_RANGE, 0, 0, 0, 0, 0};
    GetScrollInfo(control, SB_CTL, &info);
    return {info.nMin, info.nMax};
}

void Win32UiDialog::SetScrollPos(int id, int position) {
    if (IsProgressBar(id))
        SendMessageW(m_dialog.Control(id), PBM_SETPOS, static_cast<WPARAM>(position), 0);
    else if (IsUpDown(id))
        SendMessageW(m_dialog.Control(id), UDM_SETPOS32, 0, position);
    else
        m_dialog.SetScrollPos(id, position);
}

int Win32UiDialog::ScrollPos(int id) const {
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
    if (!focus || !dialog || !IsChild(dialog, focus))
        return ui::kNoControl;
    // An edit inside a control (none in these templates) counts as its control.
    while (GetParent(focus) != dialog)
        focus = GetParent(focus);
    return GetDlgCtrlID(focus);
}

void Win32UiDialog::SetSurface(int id, ui::SurfacePainter painter) {
    m_surfaces[id] = std::move(painter);
    InvalidateSurface(id);
}

void Win32UiDialog::InvalidateSurface(int id) {
    if (HWND control = m_dialog.Control(id))
        InvalidateRect(control, nullptr, TRUE);
}

void Win32UiDialog::Paint(int id, HDC dc, const RECT& rect) {
    const auto surface = m_surfaces.find(id);
    if (surface == m_surfaces.end() || !surface->second)
        return;
    const ui::SurfaceFill fill = surface->second(rect.right - rect.left, rect.bottom - rect.top);
    auto brush = [](ui::Rgb c) { return CreateSolidBrush(RGB(c.red, c.green, c.blue)); };
    HBRUSH background = brush(fill.background);
    FillRect(dc, &rect, background);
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
    if (!hwnd)
        return;
    ::ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    SetActiveWindow(hwnd);
}

int Win32UiDialog::RunModal() {
    if (!m_dialog.Handle())
        m_dialog.Create(m_parent);
    return m_dialog.RunModal(m_parent);
}

bool Win32UiDialog::SetTimer(int timerId, int milliseconds) {
    HWND hwnd = m_dialog.Handle();
    return hwnd && ::SetTimer(hwnd, static_cast<UINT_PTR>(timerId), static_cast<UINT>(milliseconds),
                              nullptr) != 0;
}

// ---- settings

Win32SettingsStore::Win32SettingsStore(std::string company, std::string application)
    : m_registry(std::move(company), std::move(application)) {}

std::optional<std::string> Win32SettingsStore::GetString(std::string_view section,
                                                         std::string_view key) const {
    return m_registry.ReadString(std::string(section), std::string(key));
}

void Win32SettingsStore::WriteString(std::string_view section, std::string_view key,
                                     std::string_view value) {
    m_registry.WriteString(std::string(section), std::string(key), std::string(value));
}

std::optional<int> Win32SettingsStore::GetInt(std::string_view section,
                                              std::string_view key) const {
    return m_registry.ReadInt(std::string(section), std::string(key));
}

void Win32SettingsStore::WriteInt(std::string_view section, std::string_view key, int value) {
    m_registry.WriteInt(std::string(section), std::string(key), value);
}

void Win32SettingsStore::Remove(std::string_view section, std::string_view key) {
    m_registry.Remove(std::string(section), std::string(key));
}

// ---- the shell

Win32Shell::Win32Shell(std::wstring frameClass)
    : m_frameClass(std::move(frameClass)), m_settings("Morvale Ltd.", "ZR-VT300DLC") {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_BAR_CLASSES |
                                                       ICC_UPDOWN_CLASS | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
}

Win32Shell::~Win32Shell() = default;

HWND Win32Shell::OwnerWindow() const {
    HWND active = GetActiveWindow();
    if (active)
        return active;
    return m_frame ? m_frame->Handle() : nullptr;
}

ui::MessageAnswer Win32Shell::ShowMessageBox(const ui::MessageRequest& request) {
    UINT flags = MB_OK;
    switch (request.buttons) {
    case ui::MessageButtons::Ok:
        flags = MB_OK;
        break;
    case ui::MessageButtons::OkCancel:
        flags = MB_OKCANCEL;
        break;
    case ui::MessageButtons::YesNo:
        flags = MB_YESNO;
        break;
    case ui::MessageButtons::YesNoCancel:
        flags = MB_YESNOCANCEL;
        break;
    }
    switch (request.icon) {
    case MessageIcon::None:
        break;
    case MessageIcon::Error:
        flags |= MB_ICONERROR;
        break;
    case MessageIcon::Exclamation:
        flags |= MB_ICONEXCLAMATION;
        break;
    case MessageIcon::Information:
        flags |= MB_ICONINFORMATION;
        break;
    }
    if (request.defaultButton == 1)
        flags |= MB_DEFBUTTON2;
    else if (request.defaultButton == 2)
        flags |= MB_DEFBUTTON3;
    HWND owner = m_frame ? OwnerWindow() : nullptr;
    switch (win32::ShowMessageBox(owner, request.text, request.caption, flags)) {
    case IDCANCEL:
        return ui::MessageAnswer::Cancel;
    case IDYES:
        return ui::MessageAnswer::Yes;
    case IDNO:
        return ui::MessageAnswer::No;
    default:
        return ui::MessageAnswer::Ok;
    }
}

void Win32Shell::Beep() {
    MessageBeep(MB_OK);
}

std::string Win32Shell::PromptFileName(const ui::FilePromptRequest& request) {
    FilePrompt prompt;
    prompt.title = request.title;
    for (const ui::FileFilter& filter : request.filters)
        prompt.filters.emplace_back(filter.name, filter.pattern);
    prompt.defaultExtension = request.defaultExtension;
    prompt.initialName = request.initialName;
    prompt.initialFolder = request.initialFolder;
    prompt.flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
    prompt.flags |=
        request.mode == ui::FilePromptMode::Open ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT;
    HWND owner = request.ownedByMainWindow ? OwnerWindow() : nullptr;
    const auto chosen = request.mode == ui::FilePromptMode::Open ? PromptOpenFile(owner, prompt)
                                                                 : PromptSaveFile(owner, prompt);
    return chosen.value_or(std::string());
}

void Win32Shell::Dispatch(MSG& msg) {
    if (m_inputBlocks > 0 && IsInput(msg.message) && !IsForInputThrough(msg.hwnd))
        return;
    if (m_frame && m_frame->Handle() && m_frame->Accelerators() &&
        (msg.hwnd == m_frame->Handle() || IsChild(m_frame->Handle(), msg.hwnd)) &&
        TranslateAcceleratorW(m_frame->Handle(), m_frame->Accelerators(), &msg))
        return;
    if (Win32Dialog::PreTranslate(msg))
        return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

int Win32Shell::Run() {
    MSG msg;
    while (true) {
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) && m_idle)
            m_idle();
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0)
            return static_cast<int>(msg.wParam);
        if (got < 0)
            return -1;
        Dispatch(msg);
    }
}

void Win32Shell::Quit(int exitCode) {
    PostQuitMessage(exitCode);
}

// While blocked, the input of the one dialog let through is taken in and
// dispatched; the rest of the queued input goes.
//
// Between the exchanges of a transfer (input blocked) the windows are painted
// at most every kTransferPaintMs: each paint under Wine is a trip to the
// window server and the X server, which on a busy PC waits for a processor
// at every row; a person sees no difference at this pace.
void Win32Shell::PaintNow() {
    const ULONGLONG now = GetTickCount64();
    if (m_inputBlocks == 0 || now - m_lastTransferPaint >= kTransferPaintMs) {
        EnumThreadWindows(GetCurrentThreadId(), UpdateThreadWindow, 0);
        m_lastTransferPaint = now;
    }
    if (m_inputBlocks > 0 && m_inputThrough)
        DispatchInputThrough();
}

// Input only, range by range (clicks, keys, the frame's clicks), each in the
// order it came: posted messages and timers wait. The queued input of every
// other window goes.
void Win32Shell::DispatchInputThrough() {
    const UINT ranges[][2] = {{WM_MOUSEFIRST, WM_MOUSELAST},
                              {WM_KEYFIRST, WM_KEYLAST},
                              {WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK}};
    MSG msg;
    for (const auto& range : ranges)
        while (PeekMessageW(&msg, nullptr, range[0], range[1], PM_REMOVE))
            if (IsForInputThrough(msg.hwnd))
                Dispatch(msg);
}

void Win32Shell::LetInputThrough(const ui::IDialog* dialog) {
    const auto* native = dynamic_cast<const Win32UiDialog*>(dialog);
    m_inputThrough = native ? native->Native().Handle() : nullptr;
}

bool Win32Shell::IsForInputThrough(HWND hwnd) const {
    return m_inputThrough && hwnd && (hwnd == m_inputThrough || IsChild(m_inputThrough, hwnd));
}

void Win32Shell::BlockInput(bool block) {
    if (block) {
        ++m_inputBlocks;
        return;
    }
    if (m_inputBlocks > 0 && --m_inputBlocks == 0)
        DropQueuedInput();
}

std::unique_ptr<ui::IFrame> Win32Shell::CreateFrame(ui::IFrameEvents& events) {
    auto frame = std::make_unique<Win32Frame>(*this, events);
    m_frame = frame.get();
    return frame;
}

ui::IFrame* Win32Shell::MainFrame() const {
    return m_frame;
}

void Win32Shell::FrameGone(Win32Frame* frame) {
    if (m_frame == frame)
        m_frame = nullptr;
}

std::unique_ptr<ui::IDialog> Win32Shell::CreateDialog(const DialogTemplate& dialog,
                                                      ui::DialogRole role,
                                                      ui::IDialogEvents& events) {
    HWND owner = m_frame ? m_frame->Handle() : nullptr;
    return std::make_unique<Win32UiDialog>(dialog, role, events, owner);
}

std::unique_ptr<ui::ILogWindow> Win32Shell::CreateLogWindow(ui::ILogWindowEvents& events) {
    return std::make_unique<Win32LogWindow>(events, m_frame ? m_frame->Handle() : nullptr);
}

// The windows are the system's own controls: their library's version says
// which look the program gets (6.x with the manifest's visual styles).
std::string Win32Shell::ToolkitVersion() const {
    DLLVERSIONINFO info{};
    info.cbSize = sizeof info;
    HMODULE controls = GetModuleHandleW(L"comctl32.dll");
    auto getVersion = controls ? reinterpret_cast<DLLGETVERSIONPROC>(reinterpret_cast<void*>(
                                     GetProcAddress(controls, "DllGetVersion")))
                               : nullptr;
    if (!getVersion || FAILED(getVersion(&info)))
        return "Win32";
    return "Win32, common controls " + std::to_string(info.dwMajorVersion) + "." +
           std::to_string(info.dwMinorVersion);
}

std::string Win32Shell::ProgramPath() const {
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return Narrow(path);
}

} // namespace zr::win32
