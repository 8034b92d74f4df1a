#pragma once

#include <memory>
#include <string>
#include <vector>

#include "UserInterface.h"
#include "uikit/Shell.h"

namespace zr {

// The small window of a long camera operation: what is being done, the
// parameter or row with "n of N", a bar and Cancel. The exchanges stay
// blocking on the window thread; between two of them the window rules let the
// toolkit paint every window, with clicks and keys dropped, so that nothing
// the user does meanwhile starts another transfer. Only this window's input
// gets through: Cancel (or Esc) asks the operation to stop before its next
// exchange.
class ProgressWindow : private ui::IDialogEvents {
public:
    explicit ProgressWindow(ui::IShell& shell);
    ~ProgressWindow() override;
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    // An operation begins: the outermost one shows the window at once; a
    // nested one says what is being done now, with an empty bar.
    void Begin(const std::string& title);
    // One step, reported before it blocks.
    void Step(const Progress& progress);
    // The operation ends: the outermost one closes the window.
    void End();

    bool IsOpen() const { return m_dialog != nullptr; }
    // Cancel was pressed during the outermost operation under way (or the
    // last one); cleared when the next one begins.
    bool StopRequested() const { return m_stopRequested; }
    // What Cancel does, asked by the program (the session ends).
    void RequestStop();

    // "Black Level (9 of 40)"; a factory set's wait says it in its own words.
    static std::string StepText(const Progress& progress);

private:
    void OnCommand(int id, ui::Notify notify) override;
    void PaintBetweenTransactions();

    ui::IShell& m_shell;
    std::unique_ptr<ui::IDialog> m_dialog;
    std::vector<std::string> m_titles; // innermost last
    bool m_stopRequested = false;
};

} // namespace zr
