#pragma once

#include "CommLogWindow.h"
#include "uikit/Frame.h"

namespace zr::tools {

// "Communication Log" (command 32780) at the end of the developer mode's
// Interface menu. The log window is created with the item, so it records the
// wire from then on; the item shows it.
class CommLogMenu {
public:
    CommLogMenu(zr::ui::IShell& shell, zr::ui::IFrame& frame, int interfacePopup);

    // True when the command was the log's item (the window is then shown).
    bool OnCommand(int id);

    CCommLogWindow& Window() { return m_window; }

private:
    CCommLogWindow m_window;
};

} // namespace zr::tools
