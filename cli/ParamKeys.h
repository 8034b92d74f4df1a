#pragma once

#include <string>
#include <string_view>

#include "ParamDescriptor.h"

namespace zrctl {

// The command-line keys are the camera's parameter keys.
using zr::ParamKey;

// A parameter named by key or by row number (0 to PARAM_COUNT - 1). Throws a
// usage error.
int ParseParamRef(std::string_view text);

// A value as typed: decimal, or hexadecimal with 0x. Throws a usage error.
int ParseParamValue(std::string_view text);

struct ParamAssignment {
    int index = 0;
    int value = 0;
};

// KEY=VALUE or INDEX=VALUE; the value is a number within the row's range
// or the caption of one of its panel buttons (trigger_mode=FIXED). The
// reserved row cannot be assigned.
// Throws a usage error.
ParamAssignment ParseAssignment(std::string_view text);

} // namespace zrctl
