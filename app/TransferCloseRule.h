#pragma once

#include <functional>
#include <string>

namespace zr {

// What a close request and the session's end do while a camera transfer
// runs (a whole read or write, a file's write, the factory set, Connect...
// from its dialog to its read): nothing ends and nothing is asked until the
// transfer is over, so that a camera is never left part-written by a window
// that went away under it. A close request is remembered, once, and taken by
// the program when the transfer has ended, before it starts another one.
class TransferCloseRule {
public:
    // `stop` asks the transfer under way to end after its exchange in
    // progress, as the progress window's Cancel does; `exchanging` says
    // whether a single exchange holds the window thread now (an engineering
    // tool's), during which a close request waits as well.
    TransferCloseRule(std::function<void()> stop, std::function<bool()> exchanging = {})
        : m_stop(std::move(stop)), m_exchanging(std::move(exchanging)) {}

    // Transfers nest: the outermost End ends the transfer.
    void BeginTransfer() { ++m_depth; }
    void EndTransfer();
    bool TransferRunning() const { return m_depth > 0; }

    // A close request reached the main window. False while a transfer runs
    // (the request is remembered); true when the close may go on now, with
    // the save prompt.
    bool MayCloseNow();
    // The remembered close request, once, when no transfer runs.
    bool TakeWaitingClose();
    bool CloseWaiting() const { return m_closeWaiting; }

    // The session manager asks whether the session may end. While a
    // transfer runs it may not: the returned reason (empty: it may) is shown
    // by the system until the transfer ends, when the shell is told through
    // the listener. Where the session manager allows no refusal (`mayRefuse`
    // false) the transfer stops as Cancel stops it, and the session ends.
    std::string QuerySessionEnd(bool mayRefuse);
    // The session ends now: a transfer stops after its exchange in
    // progress, and nothing is asked.
    void SessionEnds();
    bool SessionEnding() const { return m_sessionEnding; }
    // Runs when a transfer that refused the session's end has ended.
    void SetSessionEndAllowedListener(std::function<void()> listener) {
        m_sessionEndAllowed = std::move(listener);
    }

    static constexpr const char* kSessionBlockReason = "Writing to the camera";

private:
    std::function<void()> m_stop;
    std::function<bool()> m_exchanging;
    std::function<void()> m_sessionEndAllowed;
    int m_depth = 0;
    bool m_closeWaiting = false;
    bool m_sessionEndRefused = false;
    bool m_sessionEnding = false;
};

// One transfer for the lifetime of the object.
class TransferScope {
public:
    explicit TransferScope(TransferCloseRule& rule) : m_rule(rule) { m_rule.BeginTransfer(); }
    ~TransferScope() { m_rule.EndTransfer(); }
    TransferScope(const TransferScope&) = delete;
    TransferScope& operator=(const TransferScope&) = delete;

private:
    TransferCloseRule& m_rule;
};

} // namespace zr
