#pragma once

#include "DialogTemplate.h"

// Template 141: the small window that shows a long camera operation step by
// step: what is being done, the parameter or row with "n of N", a bar, and
// Cancel, which stops the work between two exchanges.
namespace zr {

namespace ids::progress {
constexpr int IDD_PROGRESS = 141;
constexpr int IDC_PROGRESS_WHAT = 1411;
constexpr int IDC_PROGRESS_ITEM = 1412;
constexpr int IDC_PROGRESS_BAR = 1413;
constexpr int IDC_PROGRESS_CANCEL = 2; // the dialog's Cancel identity: Esc is the same
} // namespace ids::progress

namespace progress_template_detail {
using K = ControlKind;
inline constexpr ControlTemplate kControls[] = {
    {ids::progress::IDC_PROGRESS_WHAT, K::Label, "", 10, 8, 200, 9, CS_NONE},
    {ids::progress::IDC_PROGRESS_ITEM, K::Label, "", 10, 21, 200, 9, CS_NONE},
    {ids::progress::IDC_PROGRESS_BAR, K::ProgressBar, "", 10, 35, 200, 11, CS_NONE},
    {ids::progress::IDC_PROGRESS_CANCEL, K::PushButton, "Cancel", 160, 52, 50, 14, CS_NONE},
};
} // namespace progress_template_detail

inline constexpr DialogTemplate kProgressTemplate{
    ids::progress::IDD_PROGRESS,         "ZR-VT300DLC", 220, 74, 8,
    progress_template_detail::kControls, "MS Shell Dlg"};

} // namespace zr
