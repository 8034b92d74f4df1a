#pragma once

#include <functional>
#include <string>
#include <vector>

#include "CameraLinkLibraries.h"
#include "uikit/Shell.h"

// Board Ports (template 142): one serial port of the Camera Link boards
// installed, each row naming the library, the port, the board's maker and
// the port's name. A library of the other width is listed as such and
// cannot be chosen.
class CBoardPortsDlg : public zr::ui::IDialogEvents {
public:
    using PortLister = std::function<std::vector<zr::CameraLinkPort>()>;

    // `library` and `port` are the choice so far, selected when listed.
    CBoardPortsDlg(zr::ui::IShell& shell, std::string library, int port, PortLister listPorts);

    // True when closed with OK on a port; m_chosen then holds it.
    bool DoModal();

    zr::CameraLinkPort m_chosen;

    void OnCommand(int id, zr::ui::Notify notify) override;

    // A row of the list: "LIBRARY  port N  MAKER  NAME", "-" for what the
    // library does not tell.
    static std::string RowText(const zr::CameraLinkPort& port);

private:
    void FillList();
    void OnRowSelected();
    void OnOK();
    const zr::CameraLinkPort* SelectedPort() const;

    zr::ui::IShell& m_shell;
    PortLister m_listPorts;
    std::vector<zr::CameraLinkPort> m_rows;
    zr::ui::IDialog* m_pDialog = nullptr;
};
