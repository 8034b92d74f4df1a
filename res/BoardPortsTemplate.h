#pragma once

#include "DialogTemplate.h"

// Template 142: Board Ports, the serial ports of the Camera Link boards
// installed (library, port, maker, port name), 320 x 140 dialog units.
namespace zr {

namespace ids::boardports {

constexpr int IDD_BOARD_PORTS = 142;

enum : int {
    IDC_BOARD_PORTS_OK = 1,     // the dialog's OK identity
    IDC_BOARD_PORTS_CANCEL = 2, // and its Cancel
    IDC_BOARD_PORTS_LABEL = 1421,
    IDC_BOARD_PORTS_LIST = 1422,
    IDC_BOARD_PORTS_REFRESH = 1423,
};

} // namespace ids::boardports

namespace board_ports_template_detail {

using namespace zr::ids::boardports;
using K = ControlKind;

inline constexpr ControlTemplate kControls[] = {
    {IDC_BOARD_PORTS_LABEL, K::Label, "Library, port, maker and port name:", 7, 7, 306, 8, CS_NONE},
    {IDC_BOARD_PORTS_LIST, K::ListBox, "", 7, 17, 306, 94, CS_NONE},
    {IDC_BOARD_PORTS_REFRESH, K::PushButton, "Refresh", 7, 119, 50, 14, CS_NONE},
    {IDC_BOARD_PORTS_OK, K::PushButton, "OK", 209, 119, 50, 14, CS_DEFAULT},
    {IDC_BOARD_PORTS_CANCEL, K::PushButton, "Cancel", 263, 119, 50, 14, CS_NONE},
};

} // namespace board_ports_template_detail

inline constexpr DialogTemplate kBoardPortsTemplate{
    ids::boardports::IDD_BOARD_PORTS,       "Board Ports", 320, 140, 8,
    board_ports_template_detail::kControls, "MS Shell Dlg"};

} // namespace zr
