/*
 * Derives the largest value a parameter row can carry from its area code and range.
 */
#include "WireValue.h"

#include <cstdint>

namespace zr {

int LargestWireValue(int area, int min, int max) {
    uint8_t code = static_cast<uint8_t>(area);
    bool common = code == 0x01 || code == 0x81;
    // Two bytes wide: the range uses bits 8-15 but none of 16-23; area 0x81, max 0x1000 gives
    // 0xFFFF.
    bool twoBytes = !((min | max) & 0xFF0000) && ((min | max) & 0xFF00);
    return common && twoBytes ? 0xFFFF : 0xFFFFFF;
}

bool ValueTravels(int area, int min, int max, int value) {
    return value >= 0 && value <= LargestWireValue(area, min, max);
}

} // namespace zr
