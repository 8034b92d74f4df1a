#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "uikit/LogWindow.h"

namespace zr::win32 {

// The communication-log window: a read-only multi-line edit with "Clear" and
// "Save..." below it.
class Win32LogWindow : public ui::ILogWindow {
public:
    Win32LogWindow(ui::ILogWindowEvents& events, HWND owner);
    ~Win32LogWindow() override;

    void SetTitle(std::string_view utf8) override;
    void FitWidthTo(std::string_view utf8) override;
    void AppendLine(std::string_view utf8) override;
    void ReplaceLastLine(std::string_view utf8) override;
    void RemoveFirstLines(int count) override;
    void Clear() override;
    std::string Text() const override;
    int LineCount() const override { return static_cast<int>(m_lines.size()); }
    void ShowWindow(bool show) override;
    bool IsWindowVisible() const override;
    void Activate() override;

    // What the edit shows, '\n' after each line.
    std::string ShownText() const;

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    bool InStep();
    void CatchUp();
    void ReplaceRange(int start, int end, const std::wstring& text);
    void KeepingView(int removedAbove, const std::function<void()>& change);
    void Layout();

    ui::ILogWindowEvents& m_events;
    HWND m_hwnd = nullptr;
    HWND m_edit = nullptr;
    HWND m_clear = nullptr;
    HWND m_save = nullptr;
    std::vector<std::string> m_lines;
    bool m_stale = false; // the edit lacks changes made while hidden
    int m_lineHeight = 0;
};

} // namespace zr::win32
