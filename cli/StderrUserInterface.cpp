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
} // namespace

void Tell(const std::string& text) {
    if (RunRecord* record = CurrentRecord())
        record->Told(text);
    if (g_installed)
        g_installed->EndProgress();
    std::cerr << kMessagePrefix << text << '\n' << std::flush;
}

void StderrUserInterface::ShowMessage(const std::string& text, const std::string&,
                                      zr::MessageIcon) {
    Tell(text);
}

void StderrUserInterface::ReportProgress(const zr::Progress& progress) {
    std::string text = progress.text;
    if (progress.activity != zr::ProgressActivity::WaitingForFactorySet && progress.index >= 0)
        text = ParamKey(progress.index) + ": " + text;
    m_line.Step(progress.done, progress.total, text);
    if (progress.done >= progress.total)
        m_line.Finish();
}

bool StderrUserInterface::StopRequested() const {
    return InterruptSignal() != 0;
}

ScopedStderrUserInterface::ScopedStderrUserInterface()
    : m_previous(zr::InstalledUserInterface()), m_previousStderr(g_installed) {
    zr::InstallUserInterface(&m_ui);
    g_installed = &m_ui;
}

ScopedStderrUserInterface::~ScopedStderrUserInterface() {
    m_ui.EndProgress();
    zr::InstallUserInterface(m_previous);
    g_installed = m_previousStderr;
}

} // namespace zrctl
