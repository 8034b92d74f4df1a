#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "DialogTemplate.h"
#include "DialogTemplateBuilder.h"
#include "uikit/common/RadioGroups.h"

// One dialog built at run time from a res/ template, with the operations the
// window rules use, by control id, and its window messages turned into
// events by control id. Win32 does not move a scroll bar's thumb by itself:
// the dialog reports the scroll code and the requested position, and the
// owner sets the thumb.
namespace zr::win32 {

struct ScrollRequest {
    int code;     // SB_LINEUP ... SB_ENDSCROLL
    int position; // the thumb's track position for SB_THUMBTRACK/SB_THUMBPOSITION, else the current
                  // one
};

struct DialogHandlers {
    std::function<void()> init; // the controls exist
    std::function<void(int id, int notifyCode)>
        command; // BN_CLICKED, EN_CHANGE, IDOK, IDCANCEL ...
    std::function<void(int id, ScrollRequest)> scroll;
    // Before an up-down control changes; returning true refuses the change.
    std::function<bool(int id, int position, int delta)> upDownDelta;
    std::function<void(unsigned timerId)> timer;
    // Owner-drawn surfaces: the preview paints itself into `dc` within `rect`.
    std::function<void(int id, HDC dc, const RECT& rect)> paint;
};

class Win32Dialog {
public:
    Win32Dialog(const DialogTemplate& dialog, DialogFrame frame, DialogHandlers handlers);
    ~Win32Dialog();
    Win32Dialog(const Win32Dialog&) = delete;
    Win32Dialog& operator=(const Win32Dialog&) = delete;

    // Modeless: the window lives until Destroy; the message loop passes its
    // messages through IsDialogMessage (see PreTranslate). A popup is
    // centred on its owner whenever it is shown, until the user moves it.
    bool Create(HWND parent);
    void Destroy();
    // Modal: disables the owner and runs the dialog's own loop until
    // EndModal, then hides it; returns the result given to EndModal.
    int RunModal(HWND owner);
    void EndModal(int result);
    bool IsModalRunning() const { return m_modalRunning; }

    HWND Handle() const { return m_hwnd; }
    HWND Control(int id) const;
    const DialogTemplate& Template() const { return m_template; }

    // Checking a radio unchecks the other radios of its group; unchecking
    // the checked radio leaves the group unchecked.
    void SetChecked(int id, bool checked);
    bool IsChecked(int id) const;
    // The checked radio of the group that `radioId` belongs to, or 0.
    int CheckedRadio(int radioId) const;
    void Enable(int id, bool enable);
    bool IsEnabled(int id) const;
    void Show(int id, bool show);
    bool IsVisible(int id) const;
    void SetText(int id, const std::string& utf8);
    std::string Text(int id) const;
    void SetScrollRange(int id, int minimum, int maximum);
    void SetScrollPos(int id, int position);
    int ScrollPos(int id) const;
    void SetFocus(int id);
    void SetTimer(unsigned timerId, unsigned milliseconds);
    void KillTimer(unsigned timerId);

    // The radio ids of the group that `radioId` belongs to, in tab order.
    std::vector<int> RadioGroup(int radioId) const;

    // For a message loop: true when the message was a dialog key and is done.
    static bool PreTranslate(MSG& msg);

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK SurfaceProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR subclassId, DWORD_PTR refData);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void OnScroll(HWND bar, int code, int thumb);
    void MakeSurfaces();
    void FitFont(HWND control);
    void FreeControlFonts();
    HWND NthChild(int index) const;

    const DialogTemplate& m_template;
    DialogFrame m_frame;
    DialogHandlers m_handlers;
    std::vector<unsigned short> m_words;
    ui::RadioGroups m_groups;
    HWND m_hwnd = nullptr;
    bool m_modalRunning = false;
    bool m_movedByUser = false;
    // The fonts given to controls whose text the dialog's font has no glyphs for.
    std::vector<std::pair<HWND, HFONT>> m_controlFonts;
    int m_silent = 0;
    int m_modalResult = 0;
};

} // namespace zr::win32
