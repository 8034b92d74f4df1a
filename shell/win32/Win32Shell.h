#pragma once

#include <windows.h>
// <windows.h> maps CreateDialog to CreateDialogW; here it is the seam's IShell::CreateDialog.
#undef CreateDialog

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "RegistrySettings.h"
#include "StatusBar.h"
#include "Win32UiDialog.h"
#include "uikit/Shell.h"

// The window seam on Win32: dialogs from the res/ templates, the main frame
// with menu 128, its accelerators and the two-pane status bar, message
// boxes, the common file dialogs, the registry and the message loop.
namespace zr::win32 {

class Win32Shell;

class Win32SettingsStore : public ui::ISettingsStore {
public:
    Win32SettingsStore(std::string company, std::string application);
    std::optional<std::string> GetString(std::string_view section,
                                         std::string_view key) const override;
    void WriteString(std::string_view section, std::string_view key,
                     std::string_view value) override;
    std::optional<int> GetInt(std::string_view section, std::string_view key) const override;
    void WriteInt(std::string_view section, std::string_view key, int value) override;
    void Remove(std::string_view section, std::string_view key) override;

private:
    RegistrySettings m_registry;
};

class Win32Frame;

class Win32Shell : public ui::IShell {
public:
    // `frameClass` names the main window's class: a second program finds the
    // first one by it.
    explicit Win32Shell(std::wstring frameClass = L"ZR-VT300DLC.MainFrame");
    ~Win32Shell() override;

    ui::MessageAnswer ShowMessageBox(const ui::MessageRequest& request) override;
    void Beep() override;
    std::string PromptFileName(const ui::FilePromptRequest& request) override;
    int Run() override;
    void Quit(int exitCode) override;
    void SetIdleHandler(std::function<void()> handler) override { m_idle = std::move(handler); }
    void PaintNow() override;
    void BlockInput(bool block) override;
    bool IsInputBlocked() const override { return m_inputBlocks > 0; }
    void LetInputThrough(const ui::IDialog* dialog) override;
    std::unique_ptr<ui::IFrame> CreateFrame(ui::IFrameEvents& events) override;
    ui::IFrame* MainFrame() const override;
    std::unique_ptr<ui::IDialog> CreateDialog(const DialogTemplate& dialog, ui::DialogRole role,
                                              ui::IDialogEvents& events) override;
    std::unique_ptr<ui::ILogWindow> CreateLogWindow(ui::ILogWindowEvents& events) override;
    ui::ISettingsStore& Settings() override { return m_settings; }
    std::string ProgramPath() const override;
    std::string ToolkitVersion() const override;

    const std::wstring& FrameClass() const { return m_frameClass; }

    // What the main window does with a file another start handed over:
    // true when the program took it (it opens it when next idle).
    using HandOverReceiver = std::function<bool(const std::string& path, bool ask)>;
    void SetHandOverReceiver(HandOverReceiver receiver) { m_handOver = std::move(receiver); }
    bool TakeHandedOverFile(const std::string& path, bool ask) const {
        return m_handOver && m_handOver(path, ask);
    }
    // One message through accelerators, the dialog keyboard and dispatch;
    // input is dropped while blocked. Every loop of the program uses it.
    void Dispatch(MSG& msg);
    void FrameGone(Win32Frame* frame);
    HWND OwnerWindow() const;

private:
    bool IsForInputThrough(HWND hwnd) const;
    void DispatchInputThrough();

    std::wstring m_frameClass;
    HandOverReceiver m_handOver;
    Win32SettingsStore m_settings;
    Win32Frame* m_frame = nullptr;
    std::function<void()> m_idle;
    int m_inputBlocks = 0;
    HWND m_inputThrough = nullptr;
    static constexpr ULONGLONG kTransferPaintMs = 100;
    ULONGLONG m_lastTransferPaint = 0;
};

} // namespace zr::win32
