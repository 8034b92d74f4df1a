#include "ParamToolTip.h"

#include <cstdio>

#include "ParamNames.h"
#include "ParamTable.h"

namespace zr {
namespace {

// Names for people; the string table's names are the camera's own and two
// rows share "Gain Level".
const char* ParamName(int param) {
    switch (param) {
    case PI_TRIGGER_MODE:
        return "Trigger mode";
    case PI_SHUTTER_SPEED:
        return "Shutter speed";
    case PI_ANALOG_GAIN:
        return "Analog gain";
    case PI_DIGITAL_GAIN:
        return "Digital gain";
    case PI_TRIGGER_POLARITY:
        return "Trigger polarity";
    case PI_VARIABLE_SHUTTER:
        return "Variable shutter";
    case PI_BINNING:
        return "Binning";
    case PI_DATA_BIT:
        return "Data bit";
    case PI_BLACK_LEVEL:
        return "Black level";
    case PI_ADJUST_GAIN:
        return "Adjust gain";
    case PI_SCAN_AREA:
        return "Scan area";
    case PI_V_START:
        return "Vertical start";
    case PI_V_WIDTH:
        return "Vertical width";
    case PI_H_START:
        return "Horizontal start";
    case PI_H_WIDTH:
        return "Horizontal width";
    case PI_FACTORY_SET:
        return "Factory set";
    case PI_DEFECT_CORRECTION:
        return "Defect correction";
    case PI_TEST_PATTERN:
        return "Test pattern";
    case PI_FLIP:
        return "Flip";
    default:
        return "Camera information";
    }
}

} // namespace

std::string ParamToolTip(int param, int minimum, int maximum) {
    if (param < 0 || param >= PARAM_COUNT)
        return {};
    const CameraParamDef& row = g_ParamDefs[param];
    char text[96];
    std::snprintf(text, sizeof text, "%s: %s 0x%02X, %d..%d", ParamName(param),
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
