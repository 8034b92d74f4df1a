#pragma once

#include <functional>

#include "ProgressWindow.h"
#include "TransferCloseRule.h"
#include "UserInterface.h"
#include "uikit/Shell.h"

class CMainFrame;

namespace zr {

// The desktop program's side of the core's user interface: messages become
// message boxes, progress texts go to the main window's status bar once the
// main window exists, and each long operation shows the progress window,
// also before the main window exists (the initial read).
class AppUserInterface : public IUserInterface {
public:
    using FrameGetter = std::function<CMainFrame*()>;

    AppUserInterface(ui::IShell& shell, FrameGetter frame)
        : m_boxes(shell), m_frame(std::move(frame)), m_progress(shell),
          m_closeRule([this] { m_progress.RequestStop(); },
                      [&shell] { return shell.IsInputBlocked(); }) {}

    void ShowMessage(const std::string& text, const std::string& caption,
                     MessageIcon icon) override;
    bool HasProgressDisplay() const override { return m_frame() != nullptr; }
    void SetStatusText(const std::string& text) override;
    // Each step's text goes to the status bar at once (the factory set's
    // wait, the whole-camera read and write).
    void ReportProgress(const Progress& progress) override;
    // Each long operation is a transfer that a close request waits for.
    void BeginLongOperation(const std::string& title) override {
        m_closeRule.BeginTransfer();
        m_progress.Begin(title);
    }
    void EndLongOperation() override {
        m_progress.End();
        m_closeRule.EndTransfer();
    }
    // The progress window's Cancel, until the next operation begins.
    bool StopRequested() const override { return m_progress.StopRequested(); }

    const ProgressWindow& Window() const { return m_progress; }
    TransferCloseRule& CloseRule() { return m_closeRule; }

private:
    ui::IMessageBoxes& m_boxes;
    FrameGetter m_frame;
    ProgressWindow m_progress;
    TransferCloseRule m_closeRule;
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
