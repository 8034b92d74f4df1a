#pragma once

#include "DialogTemplate.h"
#include "ToolIds.h"

// Template 135: Manual Command, 212 x 111 dialog units, in tab order.
namespace zr {

namespace manual_cmd_template_detail {

using namespace zr::ids;
using K = ControlKind;

inline constexpr ControlTemplate kControls[] = {
    {IDC_STATIC, K::Label, "Transmission Message", 7, 16, 77, 8, CS_NONE},
    // No horizontal scrolling: what can be typed is what fits the field.
    {IDC_MANUAL_TRANSMIT, K::Edit, "", 7, 26, 110, 15, CS_UPPERCASE},
    {IDC_STATIC, K::Label, "Received Message", 7, 51, 77, 8, CS_NONE},
    {IDC_MANUAL_RECEIVED, K::Edit, "", 7, 61, 110, 15, CS_UPPERCASE | CS_READONLY | CS_HSCROLL},
    {IDC_MANUAL_SEND, K::PushButton, "Send", 155, 16, 50, 13, CS_NONE},
    {IDC_MANUAL_READ, K::PushButton, "Read", 155, 36, 50, 13, CS_NONE},
    // Enter in an edit reaches the dialog's OK identity, which is "Exit".
    {IDC_MANUAL_EXIT, K::PushButton, "Exit", 155, 90, 50, 14, CS_DEFAULT},
};

} // namespace manual_cmd_template_detail

inline constexpr DialogTemplate kManualCmdTemplate{
    ids::IDD_MANUAL_COMMAND, "Manual Command", 212, 111, 8, manual_cmd_template_detail::kControls,
    "MS Sans Serif"};

} // namespace zr
