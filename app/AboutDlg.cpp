#include "AboutDlg.h"

#include "AboutTemplate.h"
#include "ZrVersion.h"
#include "platform/Conventions.h"

using namespace zr::ids::about;

int CAboutDlg::DoModal() {
    std::unique_ptr<zr::ui::IDialog> dialog =
        m_shell.CreateDialog(zr::kAboutTemplate, zr::ui::DialogRole::Modal, *this);
    m_pDialog = dialog.get();
    OnInitDialog();
    const int result = dialog->RunModal();
    m_pDialog = nullptr;
    return result;
}

// The box's own text names the Windows versions the program was first made
// for; other builds say only what they are.
void CAboutDlg::OnInitDialog() {
    if (!zr::platform::IsWindows())
        m_pDialog->SetText(IDC_ABOUT_TEXT, "ZR-VT300DLC Remote\n Ver. 0.1.0.0");
    m_pDialog->SetText(IDC_ABOUT_VERSION, VersionText(m_shell.ToolkitVersion()));
}

std::string CAboutDlg::VersionText(const std::string& toolkit) {
    return "Version " ZR_VERSION " (" ZR_BUILD_PLATFORM ")\n" + toolkit;
}

// OK, Enter, Esc and the close box all end the box.
void CAboutDlg::OnCommand(int id, zr::ui::Notify) {
    if (m_pDialog && (id == IDOK || id == zr::ui::kIdCancel))
        m_pDialog->EndDialog(id);
}
