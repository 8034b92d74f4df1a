#include "AppUserInterface.h"

#include "MainFrame.h"
#include "MessageBox.h"

namespace zr {
namespace {
QString FromCore(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace

void AppUserInterface::ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) {
    ShowMessageBox(FromCore(text), FromCore(caption), icon, m_frame());
}

void AppUserInterface::SetStatusText(const std::string& text) {
    if (CMainFrame* frame = m_frame())
        frame->SetStatusText(FromCore(text));
}

void AppUserInterface::ReportProgress(const Progress& progress) {
    if (!progress.text.empty())
        SetStatusText(progress.text);
}

}  // namespace zr
