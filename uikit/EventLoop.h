#pragma once

#include <functional>

namespace zr::ui {

class IDialog;

// The window thread's message loop, and what a rule may ask of it while a
// camera exchange blocks that thread.
class IEventLoop {
public:
    virtual ~IEventLoop() = default;

    // Runs until the main window has closed or Quit; returns the exit code.
    virtual int Run() = 0;
    virtual void Quit(int exitCode) = 0;

    // Called each time the main loop is about to wait for input. Not called
    // while a modal dialog, a message box or a menu runs its own loop.
    virtual void SetIdleHandler(std::function<void()> handler) = 0;

    // Processes the pending paint requests of every window, and nothing
    // else: no input, no timers, no idle handler.
    virtual void PaintNow() = 0;

    // While blocked, clicks and keys meant for any window of the program are
    // dropped (not queued), painting goes on. Nested blocks count: input
    // comes back when every block has ended.
    virtual void BlockInput(bool block) = 0;
    virtual bool IsInputBlocked() const = 0;

    // While input is blocked, the clicks and keys meant for this one dialog
    // (the progress window, for its Cancel button) still reach it when
    // PaintNow runs; everything else stays dropped. Null lets none through.
    // The rule clears it before the dialog goes.
    virtual void LetInputThrough(const IDialog* dialog) = 0;
};

// Blocks input for one camera transfer.
class ScopedInputBlock {
public:
    explicit ScopedInputBlock(IEventLoop& loop) : m_loop(loop) { m_loop.BlockInput(true); }
    ~ScopedInputBlock() { m_loop.BlockInput(false); }
    ScopedInputBlock(const ScopedInputBlock&) = delete;
    ScopedInputBlock& operator=(const ScopedInputBlock&) = delete;

private:
    IEventLoop& m_loop;
};

} // namespace zr::ui
