/*
 * Lays out the dialog that picks how to reach the camera: either a serial COM port with a baud
 * rate, or a Camera Link board chosen by maker. It also holds a library path for any other maker
 * and buttons that open the Ports and Board Ports dialogs. The ids keep fixed numeric values, and
 * the group boxes are listed after the controls they frame.
 */
#pragma once

#include <iterator>

#include "DialogTemplate.h"

// Template 132: Select Communication System, 318 x 127 dialog units.
namespace zr {

namespace ids::selectcomm {

constexpr int IDD_SELECT_COMM = 132;

enum : int {
    // COM1 to COM10 are consecutive, so the button for port n has id IDC_COM1 + n - 1; COM 5, for
    // example, is 1123.
    IDC_COM1 = 1119, // COM 1 .. COM10 are 1119 .. 1128
    IDC_COM10 = 1128,
    IDC_EURESYS = 1106,
    IDC_MATROX = 1107,
    IDC_OTHER_FACTORY = 1108,
    IDC_DLL_PATH = 1109,
    IDC_BROWSE = 2110,
    IDC_BAUD_9600 = 1132,
    IDC_BAUD_115200 = 1133,
    IDC_OPEN = 1111,
    IDC_CANCEL = 1112,
    IDC_BOARD_MAKER_BOX = 1131,
    IDC_DLL_LABEL = 1113,
    IDC_RS232C_BOX = 1118,
    IDC_BAUD_BOX = 1130,
    IDC_OPEN_PORT_BOX = 1117,
    IDC_PORTS = 1134,       // "Ports...": the device each COM button opens
    IDC_BOARD_PORTS = 1190, // "Board Ports...": a serial port of an installed board
    IDC_BOARD_PORT = 1191,  // the board's serial port chosen
};

} // namespace ids::selectcomm

namespace select_comm_template_detail {

using namespace zr::ids::selectcomm;
using K = ControlKind;
constexpr unsigned kPortButton = CS_PUSHLIKE;

// The 13 push-like radios from COM 1 to Other Factory share one CS_GROUP, on COM 1, so choosing a
// board maker unchecks the COM port, and the reverse. The baud radios start their own group. The
// library path edit, Browse and the .so label start disabled.
inline constexpr ControlTemplate kControls[] = {
    {IDC_COM1 + 0, K::RadioButton, "COM 1", 19, 24, 36, 11, kPortButton | CS_GROUP},
    {IDC_COM1 + 1, K::RadioButton, "COM 2", 19, 36, 36, 11, kPortButton},
    {IDC_COM1 + 2, K::RadioButton, "COM 3", 19, 48, 36, 11, kPortButton},
    {IDC_COM1 + 3, K::RadioButton, "COM 4", 19, 60, 36, 11, kPortButton},
    {IDC_COM1 + 4, K::RadioButton, "COM 5", 19, 72, 36, 11, kPortButton},
    {IDC_COM1 + 5, K::RadioButton, "COM 6", 59, 24, 36, 11, kPortButton},
    {IDC_COM1 + 6, K::RadioButton, "COM 7", 59, 36, 36, 11, kPortButton},
    {IDC_COM1 + 7, K::RadioButton, "COM 8", 59, 48, 36, 11, kPortButton},
    {IDC_COM1 + 8, K::RadioButton, "COM 9", 59, 60, 36, 11, kPortButton},
    {IDC_COM10, K::RadioButton, "COM10", 59, 72, 36, 11, kPortButton},
    {IDC_EURESYS, K::RadioButton, "Euresys", 175, 26, 60, 13, kPortButton},
    {IDC_MATROX, K::RadioButton, "Matrox", 239, 26, 60, 13, kPortButton},
    {IDC_OTHER_FACTORY, K::RadioButton, "Other Factory", 175, 43, 60, 13, kPortButton},
    {IDC_DLL_PATH, K::Edit, "", 175, 63, 108, 12, CS_HSCROLL | CS_DISABLED},
    {IDC_BROWSE, K::PushButton, "Browse", 239, 43, 60, 13, CS_DISABLED},
    {IDC_BAUD_9600, K::RadioButton, " 9600", 111, 27, 36, 10, CS_GROUP},
    {IDC_BAUD_115200, K::RadioButton, "115200", 111, 41, 36, 10, CS_NONE},
    {IDC_PORTS, K::PushButton, "Ports...", 105, 66, 46, 14, CS_NONE},
    {IDC_OPEN, K::PushButton, "OPEN", 175, 110, 60, 14, CS_NONE},
    {IDC_CANCEL, K::PushButton, "CANCEL", 239, 110, 60, 14, CS_NONE},
    {IDC_BOARD_MAKER_BOX, K::GroupBox, "Select Board Maker", 169, 15, 136, 84, CS_NONE},
    {IDC_DLL_LABEL, K::Label, ".so", 286, 65, 14, 8, CS_DISABLED},
    {IDC_RS232C_BOX, K::GroupBox, "RS-232C Setting", 7, 5, 150, 86, CS_NONE},
    {IDC_BAUD_BOX, K::GroupBox, "Baud Rate", 105, 15, 46, 40, CS_NONE},
    {IDC_OPEN_PORT_BOX, K::GroupBox, "Open Port", 13, 15, 88, 72, CS_NONE},
    {IDC_STATIC, K::GroupBox, "CameraLink Board", 163, 5, 148, 102, CS_NONE},
    {IDC_BOARD_PORTS, K::PushButton, "Board Ports...", 175, 80, 60, 13, CS_NONE},
    {IDC_BOARD_PORT, K::Label, "", 239, 82, 60, 8, CS_NONE},
};

} // namespace select_comm_template_detail

// Uses MS Shell Dlg rather than the default face in DialogTemplate, which changes the size of the
// dialog unit.
inline constexpr DialogTemplate kSelectCommTemplate{ids::selectcomm::IDD_SELECT_COMM,
                                                    "Select Communication System",
                                                    318,
                                                    127,
                                                    8,
                                                    select_comm_template_detail::kControls,
                                                    "MS Shell Dlg"};

} // namespace zr
