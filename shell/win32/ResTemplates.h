#pragma once

// The res/ templates and menu data, included beside <windows.h>: some of
// their names (IDOK, MF_SEPARATOR, MF_GRAYED) are also Windows macros. The
// names are read here while the macros are away, and the shell uses the
// copies below.
#include <windows.h>

#pragma push_macro("IDOK")
#pragma push_macro("MF_SEPARATOR")
#pragma push_macro("MF_GRAYED")
#undef IDOK
#undef MF_SEPARATOR
#undef MF_GRAYED
#include "AboutTemplate.h"
#include "MainMenu.h"

namespace zr::win32 {
constexpr unsigned kMenuItemSeparator = zr::MF_SEPARATOR;
constexpr unsigned kMenuItemGrayed = zr::MF_GRAYED;
} // namespace zr::win32

#pragma pop_macro("MF_GRAYED")
#pragma pop_macro("MF_SEPARATOR")
#pragma pop_macro("IDOK")

#include "CommandMenuTemplate.h"
#include "ManualCmdTemplate.h"
#include "PanelTemplate.h"
#include "SelectCommTemplate.h"
