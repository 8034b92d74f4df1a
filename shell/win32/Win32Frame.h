/*
 * Declares the main frame, whose state is the window, its menu and accelerators, the status bar,
 * the text the channel pane is sized to fit and the form view's handle.
 */
#pragma once

#include <windows.h>

#include <string>

#include "StatusBar.h"
#include "uikit/Frame.h"

namespace zr::win32 {

class Win32Shell;

// The main frame: menu 128 with its accelerators, the two-pane status bar and
// the form view as its client. Files handed over by a second program
// (WM_COPYDATA) arrive like dropped files.
class Win32Frame : public ui::IFrame {
public:
    Win32Frame(Win32Shell& shell, ui::IFrameEvents& events);
    ~Win32Frame() override;

    void SetCaption(std::string_view utf8) override;
    std::string Caption() const override;
    void SetStatusText(int pane, std::string_view utf8) override;
    std::string StatusText(int pane) const override;
    void SetPaneSizingText(int pane, std::string_view utf8) override;
    void EnableMenuItem(int id, bool enable) override;
    void CheckMenuItem(int id, bool check) override;
    void DeleteMenuItem(int id) override;
    void DeleteMenuItemAt(int popup, int position) override;
    void AppendMenuItem(int popup, int id, std::string_view utf8) override;
    void AppendMenuSeparator(int popup) override;
    std::vector<ui::MenuItemState> MenuItems(int popup) const override;
    void SetRecentFiles(const std::vector<std::string>& paths) override;
    std::unique_ptr<ui::IDialog> CreateFormView(const DialogTemplate& form,
                                                ui::IDialogEvents& events) override;
    ui::SurfaceRect FormViewPixels(const ui::SurfaceRect& dialogUnits) const override;
    ui::FrameMetrics Metrics() const override;
    void Resize(int width, int height) override;
    void Show() override;
    bool IsVisible() const override;
    void Close() override;
    void AllowSessionEnd() override;

    HWND Handle() const { return m_hwnd; }
    // The table built in the constructor and destroyed by the destructor.
    HACCEL Accelerators() const { return m_accelerators; }

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Layout();

    Win32Shell& m_shell;
    ui::IFrameEvents& m_events;
    // Set to null at WM_NCDESTROY, so the destructor destroys only a window that still exists.
    HWND m_hwnd = nullptr;
    HMENU m_menu = nullptr;
    HACCEL m_accelerators = nullptr;
    StatusBar m_statusBar;
    // The text the channel pane is sized to fit; only SetPaneSizingText changes it, and it then
    // rebuilds the bar.
    std::string m_paneSizingText = "COM8";
    // Null until CreateFormView and again after WM_DESTROY; while it is null, Layout places only
    // the status bar and FormViewPixels returns an empty rectangle.
    HWND m_formView = nullptr;
};

} // namespace zr::win32
