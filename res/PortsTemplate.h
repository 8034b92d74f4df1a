#pragma once

#include "DialogTemplate.h"

// Template 140: Ports, the device a COM button of the selection dialog opens,
// 320 x 140 dialog units: wide enough for a by-id name.
namespace zr {

namespace ids::ports {

constexpr int IDD_PORTS = 140;

enum : int {
    IDC_PORTS_OK = 1,     // the dialog's OK identity
    IDC_PORTS_CANCEL = 2, // and its Cancel
    IDC_PORTS_LABEL = 1401,
    IDC_PORTS_LIST = 1402,
    IDC_PORTS_PATH = 1403,
    IDC_PORTS_REFRESH = 1404,
};

} // namespace ids::ports

namespace ports_template_detail {

using namespace zr::ids::ports;
using K = ControlKind;

inline constexpr ControlTemplate kControls[] = {
    {IDC_PORTS_LABEL, K::Label, "Serial devices present:", 7, 7, 306, 8, CS_NONE},
    {IDC_PORTS_LIST, K::ListBox, "", 7, 17, 306, 76, CS_NONE},
    {IDC_STATIC, K::Label, "Device:", 7, 101, 30, 8, CS_NONE},
    {IDC_PORTS_PATH, K::Edit, "", 40, 99, 273, 12, CS_HSCROLL},
    {IDC_PORTS_REFRESH, K::PushButton, "Refresh", 7, 119, 50, 14, CS_NONE},
    {IDC_PORTS_OK, K::PushButton, "OK", 209, 119, 50, 14, CS_DEFAULT},
    {IDC_PORTS_CANCEL, K::PushButton, "Cancel", 263, 119, 50, 14, CS_NONE},
};

} // namespace ports_template_detail

inline constexpr DialogTemplate kPortsTemplate{
    ids::ports::IDD_PORTS, "Ports", 320, 140, 8, ports_template_detail::kControls, "MS Shell Dlg"};

} // namespace zr
