#pragma once

#include <functional>

#include "UserInterface.h"
#include "uikit/MessageBox.h"

class CMainFrame;

namespace zr {

// The desktop program's side of the core's user interface: messages become
// message boxes, progress texts go to the main window's status bar once the
// main window exists.
class AppUserInterface : public IUserInterface {
public:
    using FrameGetter = std::function<CMainFrame*()>;

    AppUserInterface(ui::IMessageBoxes& boxes, FrameGetter frame)
        : m_boxes(boxes), m_frame(std::move(frame)) {}

    void ShowMessage(const std::string& text, const std::string& caption,
                     MessageIcon icon) override;
    bool HasProgressDisplay() const override { return m_frame() != nullptr; }
    void SetStatusText(const std::string& text) override;
    // Each step's text goes to the status bar at once (the factory set's
    // wait, the whole-camera read and write).
    void ReportProgress(const Progress& progress) override;

private:
    ui::IMessageBoxes& m_boxes;
    FrameGetter m_frame;
};

// Installs an interface for the lifetime of the object.
class ScopedUserInterface {
public:
    explicit ScopedUserInterface(IUserInterface* ui) : m_previous(InstalledUserInterface()) {
        InstallUserInterface(ui);
    }
    ~ScopedUserInterface() { InstallUserInterface(m_previous); }
    ScopedUserInterface(const ScopedUserInterface&) = delete;
    ScopedUserInterface& operator=(const ScopedUserInterface&) = delete;

private:
    IUserInterface* m_previous;
};

} // namespace zr
