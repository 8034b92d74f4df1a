#include "UserInterface.h"

namespace zr {
namespace {
IUserInterface* g_userInterface = nullptr;
}

void InstallUserInterface(IUserInterface* ui) { g_userInterface = ui; }
IUserInterface* InstalledUserInterface() { return g_userInterface; }

void ShowUserMessage(const std::string& text, const std::string& caption, MessageIcon icon) {
    if (g_userInterface)
        g_userInterface->ShowMessage(text, caption, icon);
}

bool HasProgressDisplay() { return g_userInterface && g_userInterface->HasProgressDisplay(); }

void ShowStatusText(const std::string& text) {
    if (g_userInterface)
        g_userInterface->SetStatusText(text);
}

void ReportProgress(const Progress& progress) {
    if (g_userInterface)
        g_userInterface->ReportProgress(progress);
}

bool StopRequested() { return g_userInterface && g_userInterface->StopRequested(); }

// The interface that saw the beginning sees the end, even if another was
// installed meanwhile.
LongOperation::LongOperation(const std::string& title) : m_ui(g_userInterface) {
    if (m_ui)
        m_ui->BeginLongOperation(title);
}

LongOperation::~LongOperation() {
    if (m_ui)
        m_ui->EndLongOperation();
}

}  // namespace zr
