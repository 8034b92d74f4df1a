/*
 * Runs the Ports dialog for one COM button. The path box starts with the device the port opens
 * now, and the list shows the devices the lister finds. The row whose device matches the trimmed
 * path is kept selected. Selecting a row writes its device into the path box, and editing the box
 * reselects the matching row, so the two stay in step. OK stores the trimmed path in m_strDevice.
 */
#include "PortsDlg.h"

#include "PortsTemplate.h"

using namespace zr::ids::ports;

namespace {

std::string Trimmed(const std::string& text) {
    // Only spaces and tabs are trimmed, and an all-blank text gives an empty string.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

CPortsDlg::CPortsDlg(zr::ui::IShell& shell, int port, std::string device, PortLister listPorts)
    : m_strDevice(std::move(device)), m_shell(shell), m_nPort(port),
      m_listPorts(std::move(listPorts)) {}

bool CPortsDlg::DoModal() {
    std::unique_ptr<zr::ui::IDialog> dialog =
        m_shell.CreateDialog(zr::kPortsTemplate, zr::ui::DialogRole::Modal, *this);
    m_pDialog = dialog.get();
    // Named as its button is: "COM 3", "COM10".
    m_pDialog->SetTitle("Ports - COM" + std::string(m_nPort < 10 ? " " : "") +
                        std::to_string(m_nPort));
    // Must come before FillList, which reads the path box to choose the row to select.
    m_pDialog->SetText(IDC_PORTS_PATH, m_strDevice);
    FillList();
    const int result = dialog->RunModal();
    m_pDialog = nullptr;
    return result == IDC_PORTS_OK;
}

// A device with a by-id name is listed under it (the name the adapter keeps
// whichever ttyUSB number it gets), with the device it leads to beside it. A
// Windows port is listed by its name (COM12) and stands for the path that
// opens it (\\.\COM12).
void CPortsDlg::FillList() {
    // The rows and m_rowDevices are rebuilt together, so row i always stands for m_rowDevices[i].
    m_rowDevices.clear();
    std::vector<std::string> rows;
    for (const zr::SerialPortEntry& port :
         m_listPorts ? m_listPorts() : std::vector<zr::SerialPortEntry>{}) {
        if (port.byId.empty()) {
            m_rowDevices.push_back(zr::PortDevicePath(port.device));
            rows.push_back(port.device);
        } else {
            // Only the first by-id name is used when a device has several.
            m_rowDevices.push_back(port.byId.front());
            rows.push_back(port.byId.front() + "  (" + port.device + ")");
        }
    }
    m_pDialog->SetListItems(IDC_PORTS_LIST, rows);
    // The selection follows the path box, not the row selected before, so a refresh keeps the row
    // of a typed path.
    SelectRowOf(Trimmed(m_pDialog->Text(IDC_PORTS_PATH)));
}

void CPortsDlg::SelectRowOf(const std::string& device) {
    int row = -1;
    // When several rows match, the last one wins; no match clears the selection (-1).
    for (std::size_t i = 0; i < m_rowDevices.size(); ++i)
        if (m_rowDevices[i] == device)
            row = static_cast<int>(i);
    m_pDialog->SetListSelection(IDC_PORTS_LIST, row);
}

void CPortsDlg::OnRowSelected() {
    const int row = m_pDialog->ListSelection(IDC_PORTS_LIST);
    // With no selection, or one out of range, the path box keeps what was typed.
    if (row >= 0 && row < static_cast<int>(m_rowDevices.size()))
        m_pDialog->SetText(IDC_PORTS_PATH, m_rowDevices[static_cast<std::size_t>(row)]);
}

void CPortsDlg::OnCommand(int id, zr::ui::Notify notify) {
    if (!m_pDialog)
        return;
    if (id == IDC_PORTS_LIST && notify == zr::ui::Notify::Selected) {
        OnRowSelected();
    } else if (id == IDC_PORTS_LIST && notify == zr::ui::Notify::DoubleClicked) {
        // The row's device goes into the box first, because OnOK reads the box.
        OnRowSelected();
        OnOK();
    } else if (id == IDC_PORTS_PATH && notify == zr::ui::Notify::Changed) {
        SelectRowOf(Trimmed(m_pDialog->Text(IDC_PORTS_PATH)));
    } else if (notify == zr::ui::Notify::Clicked) {
        if (id == IDC_PORTS_REFRESH)
            FillList();
        else if (id == IDC_PORTS_OK)
            OnOK();
        else if (id == IDC_PORTS_CANCEL)
            m_pDialog->EndDialog(IDC_PORTS_CANCEL);
    }
}

void CPortsDlg::OnOK() {
    // Whatever the box holds is taken, including a path that no row lists, or an empty one.
    m_strDevice = Trimmed(m_pDialog->Text(IDC_PORTS_PATH));
    m_pDialog->EndDialog(IDC_PORTS_OK);
}
