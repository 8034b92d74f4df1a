#pragma once

#include "uikit/Shell.h"

// The About box (template 100).
class CAboutDlg : public zr::ui::IDialogEvents {
public:
    explicit CAboutDlg(zr::ui::IShell& shell) : m_shell(shell) {}

    int DoModal();
    void OnCommand(int id, zr::ui::Notify notify) override;

private:
    zr::ui::IShell& m_shell;
    zr::ui::IDialog* m_pDialog = nullptr;
};
