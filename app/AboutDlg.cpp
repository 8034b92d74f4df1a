#include "AboutDlg.h"

#include "AboutTemplate.h"

int CAboutDlg::DoModal() {
    std::unique_ptr<zr::ui::IDialog> dialog =
        m_shell.CreateDialog(zr::kAboutTemplate, zr::ui::DialogRole::Modal, *this);
    m_pDialog = dialog.get();
    const int result = dialog->RunModal();
    m_pDialog = nullptr;
    return result;
}

// OK, Enter, Esc and the close box all end the box.
void CAboutDlg::OnCommand(int id, zr::ui::Notify) {
    if (m_pDialog && (id == zr::ids::about::IDOK || id == zr::ui::kIdCancel))
        m_pDialog->EndDialog(id);
}
