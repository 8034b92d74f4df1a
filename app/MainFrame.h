#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CommandDispatcher.h"
#include "uikit/Shell.h"

// The program's main window: menu 128 with its accelerators, the two-pane
// status bar (progress and idle texts; the open COM port), the developer
// gate on the Interface menu, and dropped files.
class CMainFrame : public zr::ui::IFrameEvents {
public:
    // The frame's outer size at 96 DPI, grown with the display's DPI.
    static constexpr int kWidth = 660;
    static constexpr int kHeight = 500;
    static constexpr int kInterfacePopup = 1;

    struct Size {
        int width = 0;
        int height = 0;
        bool operator==(const Size&) const = default;
    };
    // The outer size for a form that reaches `formRight` and `formBottom`
    // (pixels of the client area): kWidth x kHeight at the display's DPI
    // while the form fits the client area above the status bar; otherwise
    // each dimension grows until it fits, at most to the work area.
    static Size FittedSize(const zr::ui::FrameMetrics& metrics, int formRight, int formBottom);

    // Creates the frame window, hidden: the caller shows it.
    CMainFrame(zr::ui::IShell& shell, bool bDeveloperMode);
    ~CMainFrame() override;

    // Puts the text into the first pane and repaints at once, so that it is
    // seen while a camera transaction holds the thread.
    void SetStatusText(const std::string& text);
    std::string StatusText() const;

    // Second pane, the channel: "COM1 9600" while an RS-232C port is open
    // ("/dev/ttyUSB0 9600" when COM n opens another device than its own; a
    // /dev/serial/by-id link by its file name, the whole path in the pane's
    // tooltip), "LIBRARY:PORT" with the library's file name while a Camera
    // Link board's serial port is open, else " ?"; " lost" after it while
    // the channel is in doubt.
    void OnUpdateComPort();
    std::string ComPortText() const;
    // The channel in use as messages name it: the whole device path, or the
    // Camera Link board's LIBRARY:PORT.
    static std::string ChannelText(const std::string& cameraLinkLibrary, int serialIndex = 0);
    // The library and the board's port a Camera Link channel was opened with.
    void SetCameraLinkLibrary(std::string library, int serialIndex = 0) {
        m_strCameraLinkLibrary = std::move(library);
        m_nCameraLinkPort = serialIndex;
    }

    // Sizes the frame for its form view (the control panel) down to the
    // GAIN box's bottom and to the form's right edge: FittedSize. Before the
    // form view exists, the frame gets the standard size.
    void FitToFormView();

    // Interface > Connect..., after a separator, at the end of the popup.
    void AppendConnectItem();

    bool IsDeveloperMode() const { return m_bDeveloperMode; }
    zr::CommandDispatcher& Commands() { return m_commands; }
    zr::ui::IFrame& Frame() { return *m_pFrame; }

    // Lists the recent files in the File menu (ids 57616..), or the grayed
    // "Recent File" item when there are none.
    void SetRecentFiles(const std::vector<std::string>& files);

    // Asked before the window closes; false keeps it open.
    void SetCloseGuard(std::function<bool()> guard) { m_closeGuard = std::move(guard); }
    // A file dropped on the window.
    void SetDropHandler(std::function<void(const std::string&)> handler) {
        m_onDrop = std::move(handler);
    }

    // The window became the active one.
    void SetActivateHandler(std::function<void()> handler) { m_onActivate = std::move(handler); }
    // The session's end: asked (the reason it may not, or empty) and told.
    void SetSessionHandlers(std::function<std::string(bool)> query, std::function<void()> ends) {
        m_querySessionEnd = std::move(query);
        m_onSessionEnd = std::move(ends);
    }

    // zr::ui::IFrameEvents
    void OnCommand(int id) override;
    void OnMenuSelect(int id) override;
    void OnDropFiles(const std::vector<std::string>& paths) override;
    bool OnQueryClose() override;
    void OnActivate() override;
    std::string OnQueryEndSession(bool mayRefuse) override;
    void OnEndSession() override;

private:
    void RemoveDeveloperItems();
    // Whether the device is a /dev/serial/by-id link (asked of the system
    // once per device).
    bool IsByIdLink(const std::string& device);

    zr::ui::IShell& m_shell;
    bool m_bDeveloperMode;
    std::unique_ptr<zr::ui::IFrame> m_pFrame;
    zr::CommandDispatcher m_commands;
    std::function<bool()> m_closeGuard;
    std::function<void(const std::string&)> m_onDrop;
    std::function<void()> m_onActivate;
    std::function<std::string(bool)> m_querySessionEnd;
    std::function<void()> m_onSessionEnd;
    std::string m_strCameraLinkLibrary;
    int m_nCameraLinkPort = 0;
    std::string m_checkedDevice;
    bool m_bCheckedDeviceById = false;
};
