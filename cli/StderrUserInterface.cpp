#include "StderrUserInterface.h"

#include <iostream>

#include "Interrupt.h"
#include "ParamKeys.h"

namespace zrctl {

void StderrUserInterface::ShowMessage(const std::string& text, const std::string&,
                                      zr::MessageIcon) {
    m_line.Finish();
    std::cerr << text << '\n';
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

ScopedStderrUserInterface::ScopedStderrUserInterface() : m_previous(zr::InstalledUserInterface()) {
    zr::InstallUserInterface(&m_ui);
}

ScopedStderrUserInterface::~ScopedStderrUserInterface() {
    m_ui.EndProgress();
    zr::InstallUserInterface(m_previous);
}

} // namespace zrctl
