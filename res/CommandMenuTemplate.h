/*
 * Lays out the register editor dialog as constant data. A fixed list of group boxes, radio
 * buttons, buttons and column headings comes first, then four controls per register row, generated
 * at compile time. The rows split into a left and a right column of 16. Each row holds an address
 * edit, a data edit, a W button and an R button, all on one y. Each row's controls are found by
 * adding the row number to a per-kind first id from ToolIds.h.
 */
#pragma once

#include <array>
#include <cstddef>

#include "DialogTemplate.h"
#include "ToolIds.h"

// Template 138: the register editor "Command Menu", 286 x 296 dialog units,
// Japanese captions. The radio groups and the "all data" buttons come first,
// then the 32 rows, each address, data, "W", "R" in tab order.
namespace zr {

namespace command_menu_template_detail {

using namespace zr::ids;
using K = ControlKind;

constexpr unsigned kRowEdit = CS_RIGHT | CS_UPPERCASE | CS_HSCROLL;

inline constexpr ControlTemplate kGroups[] = {
    {IDC_STATIC, K::GroupBox, "ﾓｰﾄﾞ", 14, 7, 47, 36, CS_NONE},
    {IDC_MODE_FPGA, K::RadioButton, "FPGA", 20, 16, 37, 10, CS_GROUP},
    {IDC_MODE_EEPROM, K::RadioButton, "EEPROM", 20, 28, 37, 10, CS_NONE},

    {IDC_STATIC, K::GroupBox, "ｴﾘｱ", 13, 46, 49, 72, CS_NONE},
    {IDC_AREA_COMMON, K::RadioButton, "ｺﾓﾝ", 19, 54, 38, 10, CS_GROUP},
    {IDC_AREA_TG, K::RadioButton, "TG", 19, 68, 38, 10, CS_NONE},
    {IDC_AREA_CMOS, K::RadioButton, "CMOS", 19, 82, 38, 10, CS_NONE},
    {IDC_AREA_INFO, K::RadioButton, "INFO", 19, 97, 38, 10, CS_NONE},

    {IDC_STATIC, K::GroupBox, "ｱﾄﾞﾚｽ", 13, 126, 48, 109, CS_NONE},
    {IDC_PAGE_FIRST + 0, K::RadioButton, "00-1F", 19, 138, 38, 10, CS_GROUP},
    {IDC_PAGE_FIRST + 1, K::RadioButton, "20-3F", 19, 150, 38, 10, CS_NONE},
    {IDC_PAGE_FIRST + 2, K::RadioButton, "40-5F", 19, 161, 38, 10, CS_NONE},
    {IDC_PAGE_FIRST + 3, K::RadioButton, "60-7F", 19, 173, 38, 10, CS_NONE},
    {IDC_PAGE_FIRST + 4, K::RadioButton, "80-9F", 19, 185, 38, 10, CS_NONE},
    {IDC_PAGE_FIRST + 5, K::RadioButton, "A0-BF", 19, 197, 38, 10, CS_NONE},
    {IDC_PAGE_FIRST + 6, K::RadioButton, "C0-DF", 19, 208, 38, 10, CS_NONE},
    {IDC_PAGE_FIRST + 7, K::RadioButton, "E0-FF", 19, 220, 38, 10, CS_NONE},

    {IDC_STATIC, K::GroupBox, "全ﾃﾞｰﾀ", 13, 237, 48, 51, CS_NONE},
    {IDC_READ_ALL, K::PushButton, "読み出し", 19, 250, 35, 12, CS_NONE},
    {IDC_WRITE_ALL, K::PushButton, "書き込み", 19, 268, 35, 12, CS_NONE},

    {IDC_STATIC, K::Label, "ｱﾄﾞﾚｽ", 82, 8, 24, 8, CS_NONE},
    {IDC_STATIC, K::Label, "ﾃﾞｰﾀ", 108, 8, 20, 8, CS_NONE},
    {IDC_STATIC, K::Label, "ｱﾄﾞﾚｽ", 178, 9, 24, 8, CS_NONE},
    {IDC_STATIC, K::Label, "ﾃﾞｰﾀ", 204, 9, 20, 8, CS_NONE},
};

// Rows 0..15 stand in the left column, 16..31 in the right one.
struct RowColumn {
    int addressX, dataX, writeX, readX, firstY;
};
constexpr RowColumn kLeftColumn{79, 103, 129, 147, 18};
constexpr RowColumn kRightColumn{174, 198, 224, 242, 19};
constexpr int kRowsPerColumn = 16;
// Vertical distance between rows: row 3 of the left column stands at 18 + 17 * 3 = 69.
constexpr int kRowPitch = 17;
constexpr std::size_t kGroupCount = std::size(kGroups);
// The 24 fixed controls of kGroups plus four per row. BuildControls fills exactly this many, and
// writing past the end would stop the constant evaluation with a compile error.
constexpr std::size_t kControlCount = kGroupCount + 4 * ROW_COUNT;

consteval std::array<ControlTemplate, kControlCount> BuildControls() {
    std::array<ControlTemplate, kControlCount> controls{};
    std::size_t n = 0;
    for (const ControlTemplate& c : kGroups)
        controls[n++] = c;
    for (int r = 0; r < ROW_COUNT; ++r) {
        // Row 20 takes the right column and is row 20 % 16 = 4 within it, so y = 19 + 17 * 4 = 87
        // and its address edit sits at x 174.
        const RowColumn& column = r < kRowsPerColumn ? kLeftColumn : kRightColumn;
        const int y = column.firstY + kRowPitch * (r % kRowsPerColumn);
        controls[n++] = {
            IDC_ROW_ADDRESS_FIRST + r, K::Edit, "", column.addressX, y, 21, 12, kRowEdit};
        controls[n++] = {IDC_ROW_DATA_FIRST + r, K::Edit, "", column.dataX, y, 21, 12, kRowEdit};
        controls[n++] = {
            IDC_ROW_WRITE_FIRST + r, K::PushButton, "W", column.writeX, y, 16, 12, CS_NONE};
        controls[n++] = {
            IDC_ROW_READ_FIRST + r, K::PushButton, "R", column.readX, y, 16, 12, CS_NONE};
    }
    return controls;
}

// Evaluated once at compile time; the dialog template's span refers to this array.
inline constexpr std::array<ControlTemplate, kControlCount> kControls = BuildControls();

} // namespace command_menu_template_detail

inline constexpr DialogTemplate kCommandMenuTemplate{
    ids::IDD_COMMAND_MENU, "Command Menu", 286, 296, 8, command_menu_template_detail::kControls,
    "MS Sans Serif"};

} // namespace zr
