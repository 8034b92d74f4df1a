/*
 * Routes every message told by zrctl or the core to stderr, with thread-local hooks that let a
 * station's thread capture the text instead. Each Scoped class saves the previous pointer and
 * restores it on destruction, so the scopes nest and must end in reverse order of creation. Tell
 * records the text in the run record and the current outcome before printing it.
 */
#include "StderrUserInterface.h"

#include <iostream>

#include "Interrupt.h"
#include "Message.h"
#include "ParamKeys.h"
#include "RunRecord.h"

namespace zrctl {
namespace {
// The interface installed now, whose progress line a message ends first.
StderrUserInterface* g_installed = nullptr;
thread_local LineSink* t_sink = nullptr;
thread_local RunOutcome* t_outcome = nullptr;
} // namespace

ScopedRunOutcome::ScopedRunOutcome(RunOutcome& outcome) : m_previous(t_outcome) {
    t_outcome = &outcome;
}

ScopedRunOutcome::~ScopedRunOutcome() {
    t_outcome = m_previous;
}

RunOutcome* CurrentOutcome() {
    return t_outcome;
}

ScopedThreadStderr::ScopedThreadStderr(LineSink sink)
    : m_sink(std::move(sink)), m_previous(t_sink) {
    t_sink = &m_sink;
}

ScopedThreadStderr::~ScopedThreadStderr() {
    t_sink = m_previous;
}

bool HasThreadStderr() {
    return t_sink != nullptr;
}

// Without a thread sink, the text goes to cerr whole, after any progress line is ended so it
// starts on its own line. With a sink, each newline-separated piece is one call: "a\nb" gives "a"
// then "b", and a trailing newline gives a last empty call.
void WriteStderrLines(const std::string& text) {
    if (!t_sink) {
        if (g_installed)
            g_installed->EndProgress();
        std::cerr << text << '\n' << std::flush;
        return;
    }
    std::size_t begin = 0;
    for (;;) {
        const std::size_t end = text.find('\n', begin);
        (*t_sink)(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        if (end == std::string::npos)
            break;
        begin = end + 1;
    }
}

void Tell(const std::string& text) {
    if (RunRecord* record = CurrentRecord())
        record->Told(text);
    if (t_outcome)
        t_outcome->messages.push_back(text);
    // The recorded text has no prefix; only the printed line carries kMessagePrefix.
    WriteStderrLines(kMessagePrefix + text);
}

void StderrUserInterface::ShowMessage(const std::string& text, const std::string&,
                                      zr::MessageIcon) {
    Tell(text);
}

void StderrUserInterface::ReportProgress(const zr::Progress& progress) {
    std::string text = progress.text;
    // Parameter steps are named by their key, except while waiting for the factory set or when the
    // index is negative.
    if (progress.activity != zr::ProgressActivity::WaitingForFactorySet && progress.index >= 0)
        text = ParamKey(progress.index) + ": " + text;
    // The line is finished once done reaches total.
    m_line.Step(progress.done, progress.total, text);
    if (progress.done >= progress.total)
        m_line.Finish();
}

bool StderrUserInterface::StopRequested() const {
    return InterruptSignal() != 0;
}

// g_installed is set alongside the core's interface, so a message told outside station threads can
// end this progress line first.
ScopedStderrUserInterface::ScopedStderrUserInterface()
    : m_previous(zr::InstalledUserInterface()), m_previousStderr(g_installed) {
    zr::InstallUserInterface(&m_ui);
    g_installed = &m_ui;
}

ScopedStderrUserInterface::~ScopedStderrUserInterface() {
    // The progress line ends before the previous interface returns, leaving stderr at the start of
    // a line.
    m_ui.EndProgress();
    zr::InstallUserInterface(m_previous);
    g_installed = m_previousStderr;
}

} // namespace zrctl
