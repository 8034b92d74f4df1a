#pragma once

#include <windows.h>

#include <string>

// The main frame's two-pane status bar (comctl32): pane 0 stretches and takes
// progress texts and "Ready", pane 1 is as wide as the text that sizes it
// ("COM8") and shows the open port.
namespace zr::win32 {

class StatusBar {
public:
    bool Create(HWND frame, int id, const std::string& secondPaneSizingText);
    HWND Handle() const { return m_hwnd; }
    // Follows the frame's size; call on the frame's WM_SIZE.
    void Resize();
    // Sets the pane's text and repaints the bar at once, so it shows while a
    // camera exchange blocks the window thread.
    void SetText(int pane, const std::string& utf8);
    std::string Text(int pane) const;
    int Height() const;

private:
    HWND m_hwnd = nullptr;
    int m_secondPaneWidth = 0;
};

} // namespace zr::win32
