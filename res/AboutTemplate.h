#pragma once

#include "DialogTemplate.h"

// Template 100: the About box, 223 x 55 dialog units.
namespace zr {

namespace ids::about {
constexpr int IDD_ABOUTBOX = 100;
constexpr int IDOK = 1;
constexpr int IDC_ABOUT_TEXT = 1000;
constexpr int IDC_ABOUT_VERSION = 1001; // the build's version, platform and toolkit
} // namespace ids::about

namespace about_template_detail {
using K = ControlKind;
inline constexpr ControlTemplate kControls[] = {
    {IDC_STATIC, K::Icon, "", 11, 17, 20, 20, CS_NONE},
    {ids::about::IDC_ABOUT_TEXT, K::Label,
     "ZR-VT300DLC Remote\n For Windows XP/2000/NT/Me/98  Ver. 0.1.0.0", 38, 8, 182, 24, CS_NONE},
    {ids::about::IDC_ABOUT_VERSION, K::Label, "", 38, 33, 126, 18, CS_NONE},
    {ids::about::IDOK, K::PushButton, "OK", 168, 35, 48, 14, CS_GROUP | CS_DEFAULT},
};
} // namespace about_template_detail

inline constexpr DialogTemplate kAboutTemplate{
    ids::about::IDD_ABOUTBOX,         "About ZR-NX8Basic", 223, 55, 8,
    about_template_detail::kControls, "MS Sans Serif"};

} // namespace zr
