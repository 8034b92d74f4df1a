/*
 * Describes the main window's menu bar and keyboard shortcuts as constant tables: three popups,
 * each pointing at a span of items, and a flat list of key sequences mapped to command ids.
 * Separator entries carry a null text and command 0, so code walking the items checks the flag
 * before reading the text.
 */
#pragma once

#include <span>

#include "CommandIds.h"
#include "StringIds.h"

// Menu 128 and accelerator table 128 of the main window.
namespace zr {

enum MenuItemFlags : unsigned {
    MF_NONE = 0,
    MF_SEPARATOR = 1u << 0,
    MF_GRAYED = 1u << 1,
};

struct MenuItemTemplate {
    const char* text; // "\t" separates the shortcut text shown at the right
    int command;
    unsigned flags;
};

struct MenuPopupTemplate {
    const char* text;
    std::span<const MenuItemTemplate> items;
};

// Keys are written the way a key-sequence parser reads them ("Ctrl+Ins").
struct AcceleratorTemplate {
    const char* keys;
    int command;
};

namespace main_menu_detail {
using namespace zr::ids;

inline constexpr MenuItemTemplate kFile[] = {
    {"&Open...\tCtrl+O", ID_FILE_OPEN, MF_NONE},
    {"&Save\tCtrl+S", ID_FILE_SAVE, MF_NONE},
    {"Save &As...", ID_FILE_SAVE_AS, MF_NONE},
    {nullptr, 0, MF_SEPARATOR},
    {"Recent File", ID_FILE_MRU_FIRST, MF_GRAYED},
    {nullptr, 0, MF_SEPARATOR},
    {"E&xit", ID_APP_EXIT, MF_NONE},
};

inline constexpr MenuItemTemplate kInterface[] = {
    {"Manual Command...", ID_MANUAL_COMMAND, MF_NONE},
    {"&Read From Camera\tCtrl+R", ID_READ_FROM_CAMERA, MF_NONE},
    {"&Write To Camera\tCtrl+W", ID_WRITE_TO_CAMERA, MF_NONE},
    {nullptr, 0, MF_SEPARATOR},
    {"Command Menu ", ID_COMMAND_MENU, MF_NONE},
};

inline constexpr MenuItemTemplate kHelp[] = {
    {"&About ZR-VT300DLC", ID_APP_ABOUT, MF_NONE},
};
} // namespace main_menu_detail

inline constexpr MenuPopupTemplate kMainMenu[] = {
    {"&File", main_menu_detail::kFile},
    {"&Interface", main_menu_detail::kInterface},
    {"&Help", main_menu_detail::kHelp},
};

// Several keys may send the same command, as Ctrl+C and Ctrl+Ins both copy. Ctrl+R and Ctrl+W send
// the _ACCEL ids 32774 and 32776, not the menu items' 32773 and 32775. The menu's shortcut text
// and the accelerator therefore reach the window as different commands.
inline constexpr AcceleratorTemplate kMainAccelerators[] = {
    {"Ctrl+N", ids::ID_FILE_NEW},
    {"Ctrl+O", ids::ID_FILE_OPEN},
    {"Ctrl+S", ids::ID_FILE_SAVE},
    {"Ctrl+R", ids::ID_READ_FROM_CAMERA_ACCEL},
    {"Ctrl+W", ids::ID_WRITE_TO_CAMERA_ACCEL},
    {"Ctrl+C", ids::ID_EDIT_COPY},
    {"Ctrl+Ins", ids::ID_EDIT_COPY},
    {"Ctrl+X", ids::ID_EDIT_CUT},
    {"Shift+Del", ids::ID_EDIT_CUT},
    {"Ctrl+V", ids::ID_EDIT_PASTE},
    {"Shift+Ins", ids::ID_EDIT_PASTE},
    {"Ctrl+Z", ids::ID_EDIT_UNDO},
    {"Alt+Backspace", ids::ID_EDIT_UNDO},
    {"F6", ids::ID_NEXT_PANE},
    {"Shift+F6", ids::ID_PREV_PANE},
};

} // namespace zr
