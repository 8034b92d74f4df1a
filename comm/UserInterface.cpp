/*
 * Keeps one process-wide interface pointer and forwards messages, status text, progress and stop
 * questions to it, or to an interface a caller names, doing nothing when the pointer is null. The
 * parameterless wrappers read the installed pointer at each call, so installing another redirects
 * later calls at once. LongOperation instead takes its interface once at construction, so its
 * begin and end reach the same object.
 */
#include "UserInterface.h"

namespace zr {
namespace {
// Not owned, since nothing here deletes it: an installed interface must outlive its installation,
// and nullptr silences every wrapper.
IUserInterface* g_userInterface = nullptr;
}

void InstallUserInterface(IUserInterface* ui) {
    g_userInterface = ui;
}
IUserInterface* InstalledUserInterface() {
    return g_userInterface;
}

void ShowUserMessage(IUserInterface* ui, const std::string& text, const std::string& caption,
                     MessageIcon icon) {
    if (ui)
        ui->ShowMessage(text, caption, icon);
}

bool HasProgressDisplay(const IUserInterface* ui) {
    // Null answers false here and in StopRequested below, so with no interface there is no
    // progress display and a long operation is never asked to stop.
    return ui && ui->HasProgressDisplay();
}

void ShowStatusText(IUserInterface* ui, const std::string& text) {
    if (ui)
        ui->SetStatusText(text);
}

void ReportProgress(IUserInterface* ui, const Progress& progress) {
    if (ui)
        ui->ReportProgress(progress);
}

bool StopRequested(const IUserInterface* ui) {
    return ui && ui->StopRequested();
}

void ShowUserMessage(const std::string& text, const std::string& caption, MessageIcon icon) {
    ShowUserMessage(g_userInterface, text, caption, icon);
}

bool HasProgressDisplay() {
    return HasProgressDisplay(g_userInterface);
}

void ShowStatusText(const std::string& text) {
    ShowStatusText(g_userInterface, text);
}

void ReportProgress(const Progress& progress) {
    ReportProgress(g_userInterface, progress);
}

bool StopRequested() {
    return StopRequested(g_userInterface);
}

// The interface that saw the beginning sees the end, even if another was
// installed meanwhile.
LongOperation::LongOperation(const std::string& title) : LongOperation(g_userInterface, title) {}

// m_ui may be null; the destructor tests the same pointer, so BeginLongOperation and
// EndLongOperation are called as a pair or not at all.
LongOperation::LongOperation(IUserInterface* ui, const std::string& title) : m_ui(ui) {
    if (m_ui)
        m_ui->BeginLongOperation(title);
}

LongOperation::~LongOperation() {
    if (m_ui)
        m_ui->EndLongOperation();
}

} // namespace zr
