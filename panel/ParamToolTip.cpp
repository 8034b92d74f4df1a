/*
 * Builds a parameter's tooltip from its descriptor name, its write area and register address in
 * the parameter table, and a value range.
 */
#include "ParamToolTip.h"

#include <cstdio>

#include "ParamDescriptor.h"
#include "ParamTable.h"

namespace zr {

std::string ParamToolTip(int param, int minimum, int maximum) {
    // An index outside the table gives an empty tip instead of reading past g_ParamDefs.
    if (param < 0 || param >= PARAM_COUNT)
        return {};
    const CameraParamDef& row = g_ParamDefs[param];
    const std::string name(DescriptorOf(param).name);
    char text[96];
    std::snprintf(text, sizeof text, "%s: %s 0x%02X, %d..%d", name.c_str(),
                  AreaName(row.writeArea).c_str(), static_cast<unsigned>(row.address), minimum,
                  maximum);
    return text;
}

std::string ParamToolTip(int param) {
    if (param < 0 || param >= PARAM_COUNT)
        return {};
    return ParamToolTip(param, g_ParamDefs[param].minimum, g_ParamDefs[param].maximum);
}

} // namespace zr
