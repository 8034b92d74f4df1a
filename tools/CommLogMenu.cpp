#include "CommLogMenu.h"

#include "ToolIds.h"

namespace zr::tools {

CommLogMenu::CommLogMenu(zr::ui::IShell& shell, zr::ui::IFrame& frame, int interfacePopup)
    : m_window(shell) {
    frame.AppendMenuItem(interfacePopup, zr::ids::ID_COMM_LOG, "Communication Log");
}

bool CommLogMenu::OnCommand(int id) {
    if (id != zr::ids::ID_COMM_LOG)
        return false;
    m_window.Show();
    return true;
}

} // namespace zr::tools
