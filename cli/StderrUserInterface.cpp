#include "StderrUserInterface.h"

#include <iostream>

namespace zrctl {

void StderrUserInterface::ShowMessage(const std::string& text, const std::string&, zr::MessageIcon) {
    std::cerr << text << '\n';
}

ScopedStderrUserInterface::ScopedStderrUserInterface() : m_previous(zr::InstalledUserInterface()) {
    zr::InstallUserInterface(&m_ui);
}

ScopedStderrUserInterface::~ScopedStderrUserInterface() { zr::InstallUserInterface(m_previous); }

}  // namespace zrctl
