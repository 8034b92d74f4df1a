/*
 * Creates the one log window with the menu items, so it records from construction, and routes both
 * item commands to showing it; other commands return false for other handlers.
 */
#include "CommLogMenu.h"

#include "ToolIds.h"

namespace zr::tools {

CommLogMenu::CommLogMenu(zr::ui::IShell& shell, zr::ui::IFrame& frame, int helpPopup,
                         int interfacePopup, bool developerMode)
    : m_window(shell) {
    frame.AppendMenuItem(helpPopup, zr::ids::ID_HELP_COMM_LOG, "Communication Log");
    if (developerMode)
        frame.AppendMenuItem(interfacePopup, zr::ids::ID_COMM_LOG, "Communication Log");
}

bool CommLogMenu::OnCommand(int id) {
    if (id != zr::ids::ID_COMM_LOG && id != zr::ids::ID_HELP_COMM_LOG)
        return false;
    m_window.Show();
    return true;
}

} // namespace zr::tools
