#pragma once

#include <functional>
#include <string>
#include <vector>

#include "PortList.h"
#include "uikit/Shell.h"

// Ports (template 140): which device one COM button opens. Lists the serial
// devices present, each under its /dev/serial/by-id name where it has one,
// so the choice survives replugging (on Windows: every registered COM port);
// any other path can be typed in.
class CPortsDlg : public zr::ui::IDialogEvents {
public:
    using PortLister = std::function<std::vector<zr::SerialPortEntry>()>;

    // `device` is what COM `port` opens now; `listPorts` finds the devices.
    CPortsDlg(zr::ui::IShell& shell, int port, std::string device, PortLister listPorts);

    // True when closed with OK; m_strDevice then holds the choice, "" for the
    // port's own default device.
    bool DoModal();

    std::string m_strDevice;

    void OnCommand(int id, zr::ui::Notify notify) override;

private:
    void FillList();
    void SelectRowOf(const std::string& device);
    void OnRowSelected();
    void OnOK();

    zr::ui::IShell& m_shell;
    int m_nPort;
    PortLister m_listPorts;
    std::vector<std::string> m_rowDevices; // the device each row stands for
    zr::ui::IDialog* m_pDialog = nullptr;
};
