#pragma once

#include <string>

namespace zr {

// What a control of the panel tells about its parameter when the mouse rests
// on it: the name, where the camera keeps it and the values it takes, e.g.
// "Black level: Common 0x17, 0..255". The register comes from the parameter
// table; the range is the one the control can send.
std::string ParamToolTip(int param, int minimum, int maximum);

// The same with the parameter table's own range.
std::string ParamToolTip(int param);

} // namespace zr
