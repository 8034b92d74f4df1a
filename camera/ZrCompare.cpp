#include "ZrCompare.h"

namespace zr {

bool IsComparedRow(int index) {
    return index >= 0 && index < PARAM_COUNT && (g_ParamDefs[index].flags & PARAM_WRITE_ALL) != 0 &&
           index != PI_FACTORY_SET;
}

std::vector<ZrDifference> CompareSettings(const ZrValues& expected, const ZrValues& actual) {
    std::vector<ZrDifference> differences;
    for (int i = 0; i < PARAM_COUNT; ++i) {
        auto row = static_cast<std::size_t>(i);
        if (IsComparedRow(i) && expected[row] != actual[row])
            differences.push_back({i, expected[row], actual[row]});
    }
    return differences;
}

} // namespace zr
