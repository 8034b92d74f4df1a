/*
 * Builds the File menu's recent-file items from menu 128's template and a path list.
 * LiteralMenuText stops a '&' in a path from turning into a mnemonic.
 */
#include "uikit/common/RecentFileMenu.h"

#include <algorithm>

#include "MainMenu.h"

namespace zr::ui {
namespace {

// The grayed item as menu 128 has it.
MenuItemState GrayedItem() {
    for (const MenuPopupTemplate& popup : kMainMenu)
        for (const MenuItemTemplate& item : popup.items)
            if (item.command == ids::ID_FILE_MRU_FIRST)
                return {item.command, item.text, !(item.flags & MF_GRAYED), false};
    return {ids::ID_FILE_MRU_FIRST, "Recent File", false, false};
}

} // namespace

std::vector<MenuItemState> RecentFileItems(const std::vector<std::string>& paths) {
    if (paths.empty())
        return {GrayedItem()};
    std::vector<MenuItemState> items;
    // Paths past ID_FILE_MRU_COUNT are dropped, and the rest keep their order: the first gets
    // number 1 and ID_FILE_MRU_FIRST.
    const std::size_t count =
        std::min(paths.size(), static_cast<std::size_t>(ids::ID_FILE_MRU_COUNT));
    for (std::size_t i = 0; i < count; ++i) {
        // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "&" + std::string.
        std::string text = "&";
        text += std::to_string(i + 1);
        text += ' ';
        text += LiteralMenuText(paths[i]);
        items.push_back(
            {ids::ID_FILE_MRU_FIRST + static_cast<int>(i), std::move(text), true, false});
    }
    return items;
}

bool IsRecentFileItem(int id) {
    // The range is half-open, so ID_FILE_MRU_FIRST + ID_FILE_MRU_COUNT is not a recent-file item.
    return id >= ids::ID_FILE_MRU_FIRST && id < ids::ID_FILE_MRU_FIRST + ids::ID_FILE_MRU_COUNT;
}

std::string LiteralMenuText(std::string_view text) {
    std::string literal;
    for (char c : text) {
        literal += c;
        // "R&D.zr" becomes "R&&D.zr"; an empty text gives an empty string.
        if (c == '&')
            literal += '&';
    }
    return literal;
}

} // namespace zr::ui
