#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "uikit/Frame.h"

// The recent-file items of the File menu, the same on every toolkit. They
// take the place of the grayed "Recent File" item of menu 128: "&1 path" to
// "&4 path", ids 57616 to 57619, enabled; an empty list gives back the grayed
// item. A toolkit only removes the items IsRecentFileItem names and puts
// these where they stood.
namespace zr::ui {

std::vector<MenuItemState> RecentFileItems(const std::vector<std::string>& paths);

bool IsRecentFileItem(int id);

// `text` as a menu shows it literally: every '&' doubled, so that "R&D.zr"
// reads "R&D.zr" and marks no mnemonic.
std::string LiteralMenuText(std::string_view text);

} // namespace zr::ui
