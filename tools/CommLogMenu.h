#pragma once

class QAction;
class QMenu;
class QWidget;

namespace zr::tools {

// Adds "Communication Log" (command 32780) to the end of `menu`, the
// Interface menu of the developer mode. The log window is created at once,
// owned by `owner`, so it records the wire from now on; the item shows it.
QAction* AddCommLogItem(QMenu& menu, QWidget* owner);

}  // namespace zr::tools
