#pragma once

#include <string>

#include "uikit/Shell.h"

// The About box (template 100): the program's texts, and the version, platform
// and toolkit of this build.
class CAboutDlg : public zr::ui::IDialogEvents {
public:
    explicit CAboutDlg(zr::ui::IShell& shell) : m_shell(shell) {}

    int DoModal();
    void OnCommand(int id, zr::ui::Notify notify) override;

    // "Version 0.1.0 (Linux x86_64)" and the toolkit on a second line.
    static std::string VersionText(const std::string& toolkit);

private:
    void OnInitDialog();

    zr::ui::IShell& m_shell;
    zr::ui::IDialog* m_pDialog = nullptr;
};
