/*
 * A Win32 implementation of the ui::IDialog interface that forwards each per-control call, keyed
 * by control id, to the Win32Dialog it owns in m_dialog. The constructor takes the template, a
 * role, the event sink and a parent window, and m_events and m_parent keep the last two. The
 * private helpers tell control kinds apart, paint owner-drawn surfaces from the painters stored in
 * m_surfaces, and watch scroll-bar presses. A press that is cancelled has its release recorded in
 * m_releaseOwed until it is reported. The tooltip window in m_toolTips starts out null.
 */
#pragma once

#include <windows.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Win32Dialog.h"
#include "uikit/Dialog.h"

namespace zr::win32 {

// A dialog of the seam on Win32: built from its res/ template, as a popup
// or as the frame's form view, and addressed by control id.
class Win32UiDialog : public ui::IDialog {
public:
    Win32UiDialog(const DialogTemplate& dialog, ui::DialogRole role, ui::IDialogEvents& events,
                  HWND parent);
    ~Win32UiDialog() override;

    const DialogTemplate& Template() const override { return m_dialog.Template(); }
    void Check(int id, bool checked) override { m_dialog.SetChecked(id, checked); }
    bool IsChecked(int id) const override { return m_dialog.IsChecked(id); }
    int CheckedRadio(int anyRadioOfGroup) const override {
        return m_dialog.CheckedRadio(anyRadioOfGroup);
    }
    void Enable(int id, bool enable) override { m_dialog.Enable(id, enable); }
    // The getters guard with Control(id), so an id with no control reads as disabled, hidden or
    // empty text. The setters pass the id straight through to Win32Dialog.
    bool IsEnabled(int id) const override { return m_dialog.Control(id) && m_dialog.IsEnabled(id); }
    void Show(int id, bool show) override { m_dialog.Show(id, show); }
    bool IsShown(int id) const override { return m_dialog.Control(id) && m_dialog.IsVisible(id); }
    void SetText(int id, std::string_view utf8) override {
        m_dialog.SetText(id, std::string(utf8));
    }
    std::string Text(int id) const override {
        return m_dialog.Control(id) ? m_dialog.Text(id) : std::string();
    }
    void SetToolTip(int id, std::string_view utf8) override;
    void SetScrollRange(int id, int minimum, int maximum) override;
    ui::ScrollRange GetScrollRange(int id) const override;
    void SetScrollPos(int id, int position) override;
    int ScrollPos(int id) const override;
    void CancelTracking(int id) override;
    void SetListItems(int id, const std::vector<std::string>& utf8Rows) override;
    std::vector<std::string> ListItems(int id) const override;
    void SetListSelection(int id, int row) override;
    int ListSelection(int id) const override;
    void SetFocus(int id) override { m_dialog.SetFocus(id); }
    int FocusedControl() const override;
    void SetSurface(int id, ui::SurfacePainter painter) override;
    void InvalidateSurface(int id) override;
    void SetTitle(std::string_view utf8) override;
    std::string Title() const override;
    void ShowWindow(bool show) override;
    bool IsWindowVisible() const override;
    void Activate() override;
    int RunModal() override;
    void EndDialog(int result) override { m_dialog.EndModal(result); }
    bool SetTimer(int timerId, int milliseconds) override;
    void KillTimer(int timerId) override { m_dialog.KillTimer(static_cast<unsigned>(timerId)); }

    // Native() gives direct access to the wrapped Win32Dialog, outside the interface.
    Win32Dialog& Native() { return m_dialog; }
    const Win32Dialog& Native() const { return m_dialog; }

private:
    DialogHandlers Handlers();
    bool IsUpDown(int id) const;
    HWND List(int id) const;
    bool IsProgressBar(int id) const;
    ControlKind KindOf(int id) const;
    void Paint(int id, HDC dc, const RECT& rect);
    bool IsScrollBar(int id) const;
    void WatchPresses();
    void EndCancelledPress(int id);
    // This is static, so it has no object; the only per-window data its signature carries are
    // subclassId and refData.
    static LRESULT CALLBACK BarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR subclassId, DWORD_PTR refData);

    // Members are initialised in declaration order, so m_events and m_parent are already set when
    // m_dialog is built. Keep them above it. m_surfaces and m_toolTips are destroyed before
    // m_dialog.
    ui::IDialogEvents& m_events;
    HWND m_parent;
    std::set<int> m_releaseOwed; // bars whose press was cancelled, their release unreported
    int m_cancelling = 0;
    Win32Dialog m_dialog;
    std::map<int, ui::SurfacePainter> m_surfaces;
    HWND m_toolTips = nullptr;
};

} // namespace zr::win32
