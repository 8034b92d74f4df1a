#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "WireLogLines.h"
#include "uikit/Shell.h"

namespace zr::tools {
class WireTap;
}

// "Communication Log": every byte exchanged with the camera, live, one line
// per burst in one direction (time, direction, hex, text). Developer mode.
// Logs from construction until destruction, also while hidden, so the wire
// of an exchange that went wrong can be looked at afterwards.
class CCommLogWindow : public zr::ui::ILogWindowEvents {
public:
    // Listens on `tap`, by default the tap on theCamera's port.
    explicit CCommLogWindow(zr::ui::IShell& shell, zr::tools::WireTap* tap = nullptr);
    ~CCommLogWindow() override;

    // Shows the window in front with the focus.
    void Show();
    void Clear();
    // Writes the shown lines as a text file; false (and a message) when it cannot.
    bool SaveTo(const std::string& path);
    void OnSave();

    std::string Text() const { return m_pWindow->Text(); }
    int LineCount() const { return m_pWindow->LineCount(); }
    zr::ui::ILogWindow& Window() const { return *m_pWindow; }

    void OnClearClicked() override { Clear(); }
    void OnSaveClicked() override { OnSave(); }

    // The lines shown; older lines are dropped beyond this.
    static constexpr int kMaxLines = 20000;

private:
    void OnWire(zr::WireDirection direction, const uint8_t* bytes, std::size_t count,
                std::chrono::system_clock::time_point when);
    void ShowLine(zr::tools::WireLogLines::Change change, const std::string& line);

    zr::ui::IShell& m_shell;
    zr::tools::WireTap& m_tap;
    int m_token = 0;
    zr::tools::WireLogLines m_lines;
    std::unique_ptr<zr::ui::ILogWindow> m_pWindow;
    std::chrono::steady_clock::time_point m_lastPaint;
};
