/*
 * Decides which parameter rows count when two settings are compared, and lists the rows whose
 * values differ, always in row order.
 */
#include "ZrCompare.h"

namespace zr {

// The bounds test comes first, so g_ParamDefs is indexed only inside PARAM_COUNT.
bool IsComparedRow(int index) {
    return index >= 0 && index < PARAM_COUNT && (g_ParamDefs[index].flags & PARAM_WRITE_ALL) != 0 &&
           index != PI_FACTORY_SET;
}

std::vector<ZrDifference> CompareRows(const ZrValues& expected, const ZrValues& actual,
                                      const std::vector<int>& rows) {
    // Marking rows in a flag array drops rows out of range and repeats, and gives row order
    // whatever order was asked: {5, 2, 5} compares row 2, then row 5.
    std::array<bool, PARAM_COUNT> wanted{};
    for (int i : rows)
        if (i >= 0 && i < PARAM_COUNT)
            wanted[static_cast<std::size_t>(i)] = true;
    std::vector<ZrDifference> differences;
    for (int i = 0; i < PARAM_COUNT; ++i) {
        auto row = static_cast<std::size_t>(i);
        if (wanted[row] && expected[row] != actual[row])
            differences.push_back({i, expected[row], actual[row]});
    }
    return differences;
}

std::vector<int> ComparedRows() {
    std::vector<int> rows;
    for (int i = 0; i < PARAM_COUNT; ++i)
        if (IsComparedRow(i))
            rows.push_back(i);
    return rows;
}

std::vector<ZrDifference> CompareSettings(const ZrValues& expected, const ZrValues& actual) {
    return CompareRows(expected, actual, ComparedRows());
}

} // namespace zr
