#pragma once

#include "CommLogWindow.h"
#include "uikit/Frame.h"

namespace zr::tools {

// "Communication Log" at the end of the Help menu for every user (command
// 32781) and, in the developer mode, at the end of the Interface menu too
// (command 32780). Both show the one log window, which is created with the
// items and records the wire from then on.
class CommLogMenu {
public:
    CommLogMenu(zr::ui::IShell& shell, zr::ui::IFrame& frame, int helpPopup, int interfacePopup,
                bool developerMode);

    // True when the command was one of the log's items (the window is then shown).
    bool OnCommand(int id);

    CCommLogWindow& Window() { return m_window; }

private:
    CCommLogWindow m_window;
};

} // namespace zr::tools
