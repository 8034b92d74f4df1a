/*
 * Implements the Win32 side of the shell seam: settings calls pass through to the registry
 * wrapper, message boxes and file prompts turn seam requests into Win32 flags, and Run pulls each
 * message and hands it to Dispatch. Input blocking is a counter. While it is above zero, Dispatch
 * throws away keyboard and mouse messages except those for the one dialog named by
 * LetInputThrough, and PaintNow both throttles painting and pumps that dialog's input. When the
 * count falls back to zero, the queued input is flushed. CreateFrame records the frame and
 * FrameGone clears it; dialogs, the log window and message boxes take that frame, or the active
 * window, as their owner.
 */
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

namespace {

// The three ranges are keyboard, client-area mouse and non-client mouse messages. Posted, timer
// and paint messages fall outside them, so blocking never drops those.
bool IsInput(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

// Each loop removes queued messages of one range until none is left. It runs when the last block
// is lifted, so clicks and keys made during a transfer don't act afterwards.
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
    // Returning TRUE keeps the enumeration going over every top-level window of the thread.
    return TRUE;
}

} // namespace

// ---- settings

Win32SettingsStore::Win32SettingsStore(std::string company, std::string application)
    : m_registry(std::move(company), std::move(application)) {}

// Each settings call copies its views into std::string for the registry wrapper and forwards the
// wrapper's result unchanged.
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
    // Registers the common control classes that the dialogs use (scroll and status bars, up-down,
    // progress, plus the Win95 set) before any window is made.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_BAR_CLASSES |
                                                       ICC_UPDOWN_CLASS | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
}

Win32Shell::~Win32Shell() = default;

// Prefers the active window, so a box opened over a modal dialog is owned by that dialog. With no
// active window it falls back to the frame, or to null when no frame exists.
HWND Win32Shell::OwnerWindow() const {
    HWND active = GetActiveWindow();
    if (active)
        return active;
    return m_frame ? m_frame->Handle() : nullptr;
}

ui::MessageAnswer Win32Shell::ShowMessageBox(const ui::MessageRequest& request) {
    // The seam's button sets map one-to-one to MB_ flags; MB_OK stays if the enum holds an
    // unlisted value.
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
    // defaultButton is zero-based: 0 leaves the first button as default, 1 and 2 pick the second
    // and third, and other values are ignored.
    if (request.defaultButton == 1)
        flags |= MB_DEFBUTTON2;
    else if (request.defaultButton == 2)
        flags |= MB_DEFBUTTON3;
    // Until a frame exists the box has no owner, even if some other window is active.
    HWND owner = m_frame ? OwnerWindow() : nullptr;
    // Only Cancel, Yes and No are told apart; IDOK and any other return code map to Ok.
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
    // OFN_NOCHANGEDIR keeps the process's current folder as it was. Open prompts add the
    // must-exist check, and save prompts add the overwrite question.
    prompt.flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
    prompt.flags |=
        request.mode == ui::FilePromptMode::Open ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT;
    // When ownedByMainWindow is false the common dialog is unowned.
    HWND owner = request.ownedByMainWindow ? OwnerWindow() : nullptr;
    const auto chosen = request.mode == ui::FilePromptMode::Open ? PromptOpenFile(owner, prompt)
                                                                 : PromptSaveFile(owner, prompt);
    // A cancelled prompt gives no value, which becomes the empty string.
    return chosen.value_or(std::string());
}

void Win32Shell::Dispatch(MSG& msg) {
    // Order matters: blocked input is dropped before accelerators, so no shortcut fires
    // mid-transfer. Accelerators apply only to the frame and its children. The dialog keyboard
    // handling comes next, and only what none of them took is translated and dispatched.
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
        // The idle handler runs once each time the queue is found empty, just before GetMessageW
        // waits. It runs again only after a message has been taken and dispatched.
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE) && m_idle)
            m_idle();
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        // Zero means WM_QUIT, whose wParam carries the code given to Quit; a negative result is a
        // GetMessageW failure and ends the loop with -1.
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
    // Unblocked, every call paints. Blocked, a call paints only once kTransferPaintMs (100) have
    // passed since the last paint: calls at 0, 40 and 120 ms paint at 0 and 120.
    // m_lastTransferPaint starts at 0, so the first blocked call paints.
    if (m_inputBlocks == 0 || now - m_lastTransferPaint >= kTransferPaintMs) {
        EnumThreadWindows(GetCurrentThreadId(), UpdateThreadWindow, 0);
        m_lastTransferPaint = now;
    }
    // With no dialog let through, blocked input stays queued until BlockInput drops it.
    if (m_inputBlocks > 0 && m_inputThrough)
        DispatchInputThrough();
}

// Input only, range by range (clicks, keys, the frame's clicks), each in the
// order it came: posted messages and timers wait. The queued input of every
// other window goes.
void Win32Shell::DispatchInputThrough() {
    // The mouse range is emptied before keys, so a key pressed before a click is dispatched after
    // it. Removed messages for other windows are simply discarded.
    const UINT ranges[][2] = {{WM_MOUSEFIRST, WM_MOUSELAST},
                              {WM_KEYFIRST, WM_KEYLAST},
                              {WM_NCMOUSEMOVE, WM_NCXBUTTONDBLCLK}};
    MSG msg;
    // Dispatch runs here while still blocked; IsForInputThrough lets these messages pass its drop
    // test.
    for (const auto& range : ranges)
        while (PeekMessageW(&msg, nullptr, range[0], range[1], PM_REMOVE))
            if (IsForInputThrough(msg.hwnd))
                Dispatch(msg);
}

void Win32Shell::LetInputThrough(const ui::IDialog* dialog) {
    // A null dialog, or one that is not a Win32UiDialog, clears the exception, so all input is
    // dropped while blocked.
    const auto* native = dynamic_cast<const Win32UiDialog*>(dialog);
    m_inputThrough = native ? native->Native().Handle() : nullptr;
}

bool Win32Shell::IsForInputThrough(HWND hwnd) const {
    // A message with no window, such as a thread message, never counts as the let-through
    // dialog's.
    return m_inputThrough && hwnd && (hwnd == m_inputThrough || IsChild(m_inputThrough, hwnd));
}

// Blocks nest: each true needs a matching false. Only the false that brings the count to zero
// drops queued input, and extra falses at zero are ignored.
void Win32Shell::BlockInput(bool block) {
    if (block) {
        ++m_inputBlocks;
        return;
    }
    if (m_inputBlocks > 0 && --m_inputBlocks == 0)
        DropQueuedInput();
}

std::unique_ptr<ui::IFrame> Win32Shell::CreateFrame(ui::IFrameEvents& events) {
    // The shell keeps only a non-owning pointer; the caller owns the frame, and FrameGone clears
    // the pointer for that frame.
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
    // Dialogs and the log window take the frame as owner, not the active window; before a frame
    // exists they are unowned.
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
    // The module is only looked up, not loaded. If comctl32 isn't in the process, has no
    // DllGetVersion, or the call fails, the plain "Win32" name is returned.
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
    // 32768 wide characters covers the longest extended-length path. The buffer is then cut to the
    // count GetModuleFileNameW returns, which excludes the terminator and is 0 on failure, giving
    // an empty string.
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return Narrow(path);
}

} // namespace zr::win32
