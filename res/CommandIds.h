#pragma once

// Command ids of the main window: menu items, accelerators, status panes.
// The camera commands (32773..32779) are in StringIds.h with their prompts.
namespace zr::ids {

constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_SAVE = 57603;
constexpr int ID_FILE_SAVE_AS = 57604;
constexpr int ID_FILE_MRU_FIRST = 57616; // "Recent File": the recent files take 57616..57619
constexpr int ID_FILE_MRU_COUNT = 4;
constexpr int ID_EDIT_COPY = 57634;
constexpr int ID_EDIT_CUT = 57635;
constexpr int ID_EDIT_PASTE = 57637;
constexpr int ID_EDIT_UNDO = 57643;
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_NEXT_PANE = 57680;
constexpr int ID_PREV_PANE = 57681;
constexpr int ID_STATUS_BAR = 59393;

} // namespace zr::ids
