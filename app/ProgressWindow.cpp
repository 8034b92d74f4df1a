#include "ProgressWindow.h"

#include "ProgressTemplate.h"

using namespace zr::ids::progress;

namespace zr {

ProgressWindow::ProgressWindow(ui::IShell& shell) : m_shell(shell) {}

ProgressWindow::~ProgressWindow() = default;

std::string ProgressWindow::StepText(const Progress& progress) {
    if (progress.activity == ProgressActivity::WaitingForFactorySet || progress.total <= 0)
        return progress.text;
    const std::string count =
        std::to_string(progress.done) + " of " + std::to_string(progress.total);
    return progress.item.empty() ? count : progress.item + " (" + count + ")";
}

void ProgressWindow::Begin(const std::string& title) {
    m_titles.push_back(title);
    const bool opening = !m_dialog;
    if (opening) {
        m_stopRequested = false;
        m_dialog = m_shell.CreateDialog(kProgressTemplate, ui::DialogRole::Modeless, *this);
        m_shell.LetInputThrough(m_dialog.get());
    }
    // A nested piece of work starts from an empty bar, not the last one's full one.
    m_dialog->SetText(IDC_PROGRESS_WHAT, title + "...");
    m_dialog->SetText(IDC_PROGRESS_ITEM, "");
    m_dialog->SetScrollRange(IDC_PROGRESS_BAR, 0, 1);
    m_dialog->SetScrollPos(IDC_PROGRESS_BAR, 0);
    if (opening)
        m_dialog->ShowWindow(true);
    PaintBetweenTransactions();
}

void ProgressWindow::Step(const Progress& progress) {
    if (!m_dialog)
        return;
    m_dialog->SetText(IDC_PROGRESS_ITEM, StepText(progress));
    if (progress.total > 0) {
        m_dialog->SetScrollRange(IDC_PROGRESS_BAR, 0, progress.total);
        m_dialog->SetScrollPos(IDC_PROGRESS_BAR, progress.done);
    }
    PaintBetweenTransactions();
}

// The window goes with the outermost operation; the windows under it are
// repainted, and what the user pressed during the last exchange is dropped.
void ProgressWindow::End() {
    if (m_titles.empty())
        return;
    m_titles.pop_back();
    if (!m_titles.empty()) {
        m_dialog->SetText(IDC_PROGRESS_WHAT, m_titles.back() + "...");
        return;
    }
    m_shell.LetInputThrough(nullptr);
    m_dialog.reset();
    PaintBetweenTransactions();
}

// The operation sees the request before its next exchange; the button says
// it has been heard.
void ProgressWindow::OnCommand(int id, ui::Notify notify) {
    if (id == IDC_PROGRESS_CANCEL && notify == ui::Notify::Clicked)
        RequestStop();
}

void ProgressWindow::RequestStop() {
    if (!m_dialog)
        return;
    m_stopRequested = true;
    m_dialog->Enable(IDC_PROGRESS_CANCEL, false);
}

void ProgressWindow::PaintBetweenTransactions() {
    ui::ScopedInputBlock block(m_shell);
    m_shell.PaintNow();
}

} // namespace zr
