#pragma once

#include <windows.h>

#include <span>
#include <string_view>
#include <vector>

#include "ResTemplates.h"

// Menu 128 and accelerator table 128 of the main frame, from the same menu
// data as the Qt program.
namespace zr::win32 {

HMENU BuildMenu(std::span<const MenuPopupTemplate> popups);

// One accelerator written the way the menu data writes keys ("Ctrl+Ins",
// "Shift+F6", "Alt+Backspace"); false when the keys are not understood.
bool ParseAccelerator(std::string_view keys, int command, ACCEL& accel);
std::vector<ACCEL> BuildAccelerators(std::span<const AcceleratorTemplate> table);
HACCEL CreateAcceleratorTable(std::span<const AcceleratorTemplate> table);

} // namespace zr::win32
