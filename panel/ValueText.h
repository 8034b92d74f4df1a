#pragma once

#include <string>

namespace zr {

// How a scroll bar's value text shows a parameter value.
enum class ValueFormat {
    DigitalGain, // "x%.6f": 2^(v div 64) * (1 + (v mod 64) / 64)
    BlackLevel,  // "%d/1023" of v - 128
    Shutter,     // "%d us" of 8 v + 10
    Plain,       // " %d " of the to-camera value
};

std::string FormatValueText(ValueFormat format, int nIndex, int nValue);

} // namespace zr
