/*
 * Runs the Board Ports dialog. The port lister fills the list, the row of the earlier choice is
 * selected, and OK is enabled only while a loadable port is selected. OnCommand routes list
 * selection, double clicks and the three buttons. OnOK copies the selected port into m_chosen
 * before ending the dialog, and DoModal reports whether it ended with OK. m_pDialog is set only
 * while the dialog runs, so commands that arrive outside it are ignored.
 */
#include "BoardPortsDlg.h"

#include "BoardPortsTemplate.h"

using namespace zr::ids::boardports;

CBoardPortsDlg::CBoardPortsDlg(zr::ui::IShell& shell, std::string library, int port,
                               PortLister listPorts)
    : m_shell(shell), m_listPorts(std::move(listPorts)) {
    m_chosen.library = std::move(library);
    m_chosen.port = port;
}

bool CBoardPortsDlg::DoModal() {
    std::unique_ptr<zr::ui::IDialog> dialog =
        m_shell.CreateDialog(zr::kBoardPortsTemplate, zr::ui::DialogRole::Modal, *this);
    m_pDialog = dialog.get();
    FillList();
    const int result = dialog->RunModal();
    m_pDialog = nullptr;
    return result == IDC_BOARD_PORTS_OK;
}

std::string CBoardPortsDlg::RowText(const zr::CameraLinkPort& port) {
    // An other-width row shows only the library and its width, for example "LIB  (a 32-bit
    // library, which this program cannot load)".
    if (port.OtherWidth())
        return port.library + "  (a " + std::to_string(port.width) +
               "-bit library, which this program cannot load)";
    const auto orDash = [](const std::string& text) { return text.empty() ? "-" : text; };
    return port.library + "  port " + std::to_string(port.port) + "  " + orDash(port.maker) + "  " +
           orDash(port.portName);
}

// The choice so far stays selected when it is listed.
void CBoardPortsDlg::FillList() {
    // Without a lister the list is empty. m_rows is replaced on each refresh, so list row i is
    // always m_rows[i].
    m_rows = m_listPorts ? m_listPorts() : std::vector<zr::CameraLinkPort>{};
    std::vector<std::string> rows;
    int selected = -1;
    for (const zr::CameraLinkPort& port : m_rows) {
        // Other-width rows are never preselected; when several rows match, the last one wins.
        if (!port.OtherWidth() && port.library == m_chosen.library && port.port == m_chosen.port)
            selected = static_cast<int>(rows.size());
        rows.push_back(RowText(port));
    }
    m_pDialog->SetListItems(IDC_BOARD_PORTS_LIST, rows);
    m_pDialog->SetListSelection(IDC_BOARD_PORTS_LIST, selected);
    // Sets OK for the new selection, so it is disabled when nothing matched (-1).
    OnRowSelected();
}

const zr::CameraLinkPort* CBoardPortsDlg::SelectedPort() const {
    const int row = m_pDialog->ListSelection(IDC_BOARD_PORTS_LIST);
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return nullptr;
    const zr::CameraLinkPort& port = m_rows[static_cast<std::size_t>(row)];
    // An other-width row counts as no selection, which keeps OK disabled and makes OnOK do
    // nothing.
    return port.OtherWidth() ? nullptr : &port;
}

void CBoardPortsDlg::OnRowSelected() {
    m_pDialog->Enable(IDC_BOARD_PORTS_OK, SelectedPort() != nullptr);
}

void CBoardPortsDlg::OnCommand(int id, zr::ui::Notify notify) {
    if (!m_pDialog)
        return;
    if (id == IDC_BOARD_PORTS_LIST && notify == zr::ui::Notify::Selected) {
        OnRowSelected();
    } else if (id == IDC_BOARD_PORTS_LIST && notify == zr::ui::Notify::DoubleClicked) {
        OnOK();
    } else if (notify == zr::ui::Notify::Clicked) {
        if (id == IDC_BOARD_PORTS_REFRESH)
            FillList();
        else if (id == IDC_BOARD_PORTS_OK)
            OnOK();
        else if (id == IDC_BOARD_PORTS_CANCEL)
            m_pDialog->EndDialog(IDC_BOARD_PORTS_CANCEL);
    }
}

// Only a port of a library this program can load is taken.
void CBoardPortsDlg::OnOK() {
    const zr::CameraLinkPort* port = SelectedPort();
    if (!port)
        return;
    m_chosen = *port;
    m_pDialog->EndDialog(IDC_BOARD_PORTS_OK);
}
