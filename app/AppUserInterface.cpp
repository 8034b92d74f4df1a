/*
 * Passes the core's messages to the shell's OK-only message boxes, and its progress to the status
 * bar and the progress window.
 */
#include "AppUserInterface.h"

#include "MainFrame.h"

namespace zr {

void AppUserInterface::ShowMessage(const std::string& text, const std::string& caption,
                                   MessageIcon icon) {
    m_boxes.ShowMessageBox({text, caption, icon, ui::MessageButtons::Ok});
}

void AppUserInterface::SetStatusText(const std::string& text) {
    // The getter yields null until the main window exists, and the text is then dropped.
    if (CMainFrame* frame = m_frame())
        frame->SetStatusText(text);
}

void AppUserInterface::ReportProgress(const zr::Progress& progress) {
    if (!progress.text.empty())
        SetStatusText(progress.text);
    m_progress.Step(progress);
}

} // namespace zr
