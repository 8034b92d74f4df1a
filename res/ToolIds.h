#pragma once

// Template and control ids of the two engineering dialogs: Manual Command
// (template 135) and the register editor "Command Menu" (template 138).
namespace zr::ids {

// Manual Command
constexpr int IDD_MANUAL_COMMAND = 135;
constexpr int IDC_MANUAL_SEND = 1110;
constexpr int IDC_MANUAL_READ = 1111;
constexpr int IDC_MANUAL_TRANSMIT = 1112; // Transmission Message edit
constexpr int IDC_MANUAL_RECEIVED = 1113; // Received Message edit
constexpr int IDC_MANUAL_EXIT = 1;        // the dialog's OK identity

// Communication Log: the developer-mode item after "Command Menu " in the
// Interface menu, and every user's item after About in the Help menu, with
// their status-bar prompts in the string table.
constexpr int ID_COMM_LOG = 32780;
constexpr int ID_HELP_COMM_LOG = 32781;

// Command Menu
constexpr int IDD_COMMAND_MENU = 138;
constexpr int IDC_MODE_FPGA = 1121;
constexpr int IDC_MODE_EEPROM = 1122;
constexpr int IDC_AREA_COMMON = 1108;
constexpr int IDC_AREA_TG = 1109;
constexpr int IDC_AREA_CMOS = 1112;
constexpr int IDC_AREA_INFO = 1123;
constexpr int IDC_PAGE_FIRST = 1113; // page k (0..7), addresses 0x20*k.., is IDC_PAGE_FIRST + k
constexpr int IDC_PAGE_COUNT = 8;
constexpr int IDC_WRITE_ALL = 1150;
constexpr int IDC_READ_ALL = 1151;
constexpr int IDC_ROW_ADDRESS_FIRST = 1200; // row r (0..31): IDC_ROW_ADDRESS_FIRST + r
constexpr int IDC_ROW_DATA_FIRST = 1300;
constexpr int IDC_ROW_WRITE_FIRST = 1400;
constexpr int IDC_ROW_READ_FIRST = 1500;
constexpr int ROW_COUNT = 32;

} // namespace zr::ids
