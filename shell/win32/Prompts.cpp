/*
 * Shows message boxes and the open and save file dialogs. ShowMessageBox installs a CBT hook on
 * this thread for as long as MessageBoxW runs. The hook subclasses the first dialog window
 * created, and on WM_INITDIALOG FitMessageFont gives the box's text a fallback font and grows the
 * box if that font needs more room. The thread-local t_fitting links the three steps. The file
 * dialogs convert their UTF-8 options to UTF-16 and return the chosen path as UTF-8.
 */
#include "Prompts.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cwchar>
#include <utility>

#include "GlyphFallback.h"
#include "Utf.h"
#include "WindowClass.h"

namespace zr::win32 {

namespace {

// The message box being put up on this thread, while its text's font is fitted.
struct BoxFitting {
    HHOOK hook = nullptr;
    HWND box = nullptr; // once it has been seen
    // Set by FitMessageFont and kept on the label for the life of the box; ShowMessageBox deletes
    // it after MessageBoxW returns.
    HFONT font = nullptr;
};
thread_local BoxFitting* t_fitting = nullptr;

// The system lays the box out in its message font; text with glyphs that
// font lacks gets a face that has them, and the box grows by what that face
// needs beyond the room it was given, its buttons moving down with the text.
void FitMessageFont(HWND box, BoxFitting& fitting) {
    // 0xFFFF is the id of the box's text label; a box without one is left as it is.
    HWND label = GetDlgItem(box, 0xFFFF);
    if (!label)
        return;
    const std::wstring text = WindowText(label);
    const auto base = reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0));
    fitting.font = CreateFallbackFont(base, text);
    if (!fitting.font)
        return;
    RECT had{};
    GetWindowRect(label, &had);
    MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&had), 2);
    const int width = had.right - had.left, height = had.bottom - had.top;
    // As wide as the system would let the text grow: three fifths of the work area.
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // On a 1920-pixel work area the text may wrap at 1152 pixels, and a label already wider keeps
    // its own width. DT_CALCRECT only measures, filling in need's right and bottom.
    RECT need{0, 0, std::max<LONG>(width, (work.right - work.left) * 3 / 5), 0};
    HDC dc = GetDC(label);
    HGDIOBJ old = SelectObject(dc, fitting.font);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &need,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    // Only growth counts: text measured at 420 by 30 in a 300 by 40 label gives wider 120 and
    // taller 0.
    const int wider = std::max<int>(0, need.right - width);
    const int taller = std::max<int>(0, need.bottom - height);
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(fitting.font), FALSE);
    if (wider == 0 && taller == 0)
        return;
    SetWindowPos(label, nullptr, 0, 0, width + wider, height + taller,
                 SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // Only tab-stop children (the buttons) move: right by half the extra width and down by the
        // extra height. Other children keep their place.
        if (child == label || !(GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP))
            continue;
        RECT r{};
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&r), 2);
        SetWindowPos(child, nullptr, r.left + wider / 2, r.top + taller, 0, 0,
                     SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    RECT frame{};
    GetWindowRect(box, &frame);
    // Grown about its middle, where the system put it.
    SetWindowPos(box, nullptr, frame.left - wider / 2, frame.top - taller / 2,
                 frame.right - frame.left + wider, frame.bottom - frame.top + taller,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// The box as the system has laid it out (WM_INITDIALOG), before it is shown.
LRESULT CALLBACK MessageBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR refData) {
    if (message == WM_INITDIALOG) {
        // Default processing runs first, so the box has laid out its controls before they are
        // measured and moved.
        const LRESULT result = DefSubclassProc(box, message, wParam, lParam);
        FitMessageFont(box, *reinterpret_cast<BoxFitting*>(refData));
        return result;
    }
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(box, MessageBoxProc, 1);
    return DefSubclassProc(box, message, wParam, lParam);
}

LRESULT CALLBACK WatchMessageBox(int code, WPARAM wParam, LPARAM lParam) {
    BoxFitting* fitting = t_fitting;
    // Only the first #32770 (dialog class) window created on this thread while the box goes up is
    // taken; later ones are left alone.
    if (fitting && code == HCBT_CREATEWND && !fitting->box) {
        auto window = reinterpret_cast<HWND>(wParam);
        wchar_t name[16] = {};
        if (GetClassNameW(window, name, 16) && wcscmp(name, L"#32770") == 0) {
            fitting->box = window;
            SetWindowSubclass(window, MessageBoxProc, 1, reinterpret_cast<DWORD_PTR>(fitting));
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT flags) {
    BoxFitting fitting;
    // The outer record is saved and restored, so a box opened from within another box's message
    // loop gets its own record.
    BoxFitting* outer = std::exchange(t_fitting, &fitting);
    fitting.hook = SetWindowsHookExW(WH_CBT, WatchMessageBox, nullptr, GetCurrentThreadId());
    const int answer = MessageBoxW(owner, Widen(text).c_str(), Widen(caption).c_str(), flags);
    if (fitting.hook)
        UnhookWindowsHookEx(fitting.hook);
    t_fitting = outer;
    if (fitting.font)
        DeleteObject(fitting.font);
    return answer;
}

std::wstring FilterString(const std::vector<std::pair<std::string, std::string>>& filters) {
    std::wstring out;
    for (const auto& [name, pattern] : filters) {
        out += Widen(name);
        out += L'\0';
        out += Widen(pattern);
        out += L'\0';
    }
    // The extra NUL ends the list: ("dll file (*.dll)", "*.dll") gives name, NUL, pattern, NUL,
    // NUL. An empty list gives a lone NUL, which Prompt replaces with null.
    out += L'\0';
    return out;
}

namespace {

std::optional<std::string> Prompt(HWND owner, const FilePrompt& prompt, bool save) {
    // MAX_PATH characters. The initial name is cut to 259 so the buffer stays NUL-terminated.
    std::wstring file(MAX_PATH, L'\0');
    const std::wstring initial = Widen(prompt.initialName);
    initial.copy(file.data(), file.size() - 1);
    const std::wstring filter = FilterString(prompt.filters);
    const std::wstring title = Widen(prompt.title);
    const std::wstring extension = Widen(prompt.defaultExtension);
    const std::wstring folder = Widen(prompt.initialFolder);

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = prompt.filters.empty() ? nullptr : filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
    ofn.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    ofn.Flags = OFN_EXPLORER | prompt.flags;
    const BOOL chosen = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
    // A cancelled dialog or an empty name gives nothing; otherwise the buffer is cut at its first
    // NUL.
    if (!chosen || !file[0])
        return std::nullopt;
    file.resize(wcsnlen(file.c_str(), file.size()));
    return Narrow(file);
}

} // namespace

std::optional<std::string> PromptOpenFile(HWND owner, const FilePrompt& prompt) {
    return Prompt(owner, prompt, false);
}

std::optional<std::string> PromptSaveFile(HWND owner, const FilePrompt& prompt) {
    return Prompt(owner, prompt, true);
}

} // namespace zr::win32
