/*
 * Turns the shared menu and accelerator data into Win32 objects. BuildMenu makes a menu bar with
 * one popup per template. The accelerator functions parse key texts such as "Shift+F6" into ACCEL
 * entries, ignoring case: modifiers are split off at each "+", and VirtualKey maps the last part
 * to a letter, digit, function key or named key. Entries whose keys are not understood are left
 * out of the table rather than failing it.
 */
#include "MenuBuilder.h"

#include <cctype>
#include <string>

#include "Utf.h"

namespace zr::win32 {

namespace {

// Compares ASCII letters without regard to case, so "ctrl", "CTRL" and "Ctrl" all match; strings
// of different length never match.
bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

WORD VirtualKey(std::string_view key) {
    if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0])))
        return static_cast<WORD>(std::toupper(static_cast<unsigned char>(key[0])));
    // Function keys by number: "F6" gives VK_F1 + 5 and "F24" the last one, while "F0", "F25" or
    // "F1x" give 0. A lone "F" has already been taken as the letter above.
    if ((key[0] == 'F' || key[0] == 'f') && key.size() <= 3) {
        int n = 0;
        for (char c : key.substr(1)) {
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return 0;
            n = n * 10 + (c - '0');
        }
        return n >= 1 && n <= 24 ? static_cast<WORD>(VK_F1 + n - 1) : 0;
    }
    static constexpr struct {
        std::string_view name;
        WORD key;
    } kNamed[] = {{"Ins", VK_INSERT},    {"Insert", VK_INSERT},  {"Del", VK_DELETE},
                  {"Delete", VK_DELETE}, {"Backspace", VK_BACK}, {"Esc", VK_ESCAPE},
                  {"Return", VK_RETURN}, {"Enter", VK_RETURN},   {"Tab", VK_TAB},
                  {"Space", VK_SPACE}};
    for (const auto& named : kNamed)
        if (SameLetters(key, named.name))
            return named.key;
    return 0;
}

} // namespace

HMENU BuildMenu(std::span<const MenuPopupTemplate> popups) {
    HMENU bar = CreateMenu();
    for (const MenuPopupTemplate& popup : popups) {
        HMENU menu = CreatePopupMenu();
        for (const MenuItemTemplate& item : popup.items) {
            if (item.flags & kMenuItemSeparator) {
                AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
                continue;
            }
            const UINT flags = MF_STRING | ((item.flags & kMenuItemGrayed) ? MF_GRAYED : 0);
            AppendMenuW(menu, flags, static_cast<UINT_PTR>(item.command), Widen(item.text).c_str());
        }
        AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(menu), Widen(popup.text).c_str());
    }
    return bar;
}

bool ParseAccelerator(std::string_view keys, int command, ACCEL& accel) {
    // FVIRTKEY makes key a virtual-key code, modifiers are or-ed in as they are read, and the
    // command id is kept in 16 bits.
    accel = {FVIRTKEY, 0, static_cast<WORD>(command)};
    while (true) {
        const std::size_t plus = keys.find('+');
        // A trailing "+" is the key itself ("Ctrl++").
        if (plus == std::string_view::npos || plus + 1 == keys.size())
            break;
        const std::string_view modifier = keys.substr(0, plus);
        if (SameLetters(modifier, "Ctrl"))
            accel.fVirt |= FCONTROL;
        else if (SameLetters(modifier, "Shift"))
            accel.fVirt |= FSHIFT;
        else if (SameLetters(modifier, "Alt"))
            accel.fVirt |= FALT;
        else
            return false;
        keys.remove_prefix(plus + 1);
    }
    if (keys.empty())
        return false;
    // Zero means a key that was not understood, so it is the failure value. "Shift+F6" ends here
    // with FSHIFT set and the key VK_F6.
    accel.key = VirtualKey(keys);
    return accel.key != 0;
}

std::vector<ACCEL> BuildAccelerators(std::span<const AcceleratorTemplate> table) {
    std::vector<ACCEL> accels;
    for (const AcceleratorTemplate& entry : table) {
        ACCEL accel;
        // An entry that fails to parse is dropped silently, and the others keep their order.
        if (ParseAccelerator(entry.keys, entry.command, accel))
            accels.push_back(accel);
    }
    return accels;
}

HACCEL CreateAcceleratorTable(std::span<const AcceleratorTemplate> table) {
    std::vector<ACCEL> accels = BuildAccelerators(table);
    return CreateAcceleratorTableW(accels.data(), static_cast<int>(accels.size()));
}

} // namespace zr::win32
