// The .zr values to and from the camera object. Kept apart from the file
// format itself, which needs no camera object (the simulated camera reads and
// writes .zr files with it alone).
#include "CameraData.h"
#include "CameraParams.h"
#include "ZrFile.h"

namespace zr {

ZrValues CollectZrValues(const CCameraParams& params) {
    ZrValues values{};
    for (int i = 0; i < ZR_VALUE_COUNT; ++i)
        values[i] = params.GetValue(i, true);
    return values;
}

void ApplyZrValues(CCameraParams& params, const ZrValues& values) {
    for (int i = 0; i < ZR_VALUE_COUNT; ++i)
        params.SetValue(i, values[i], true);
}

std::string UnsendableZrValueText(const ZrValues& values) {
    for (int i = 0; i < ZR_VALUE_COUNT; ++i) {
        if (!(g_ParamDefs[i].flags & PARAM_WRITE_ALL) || i == PI_FACTORY_SET)
            continue; // not sent, or sent as 0
        int value = CCameraParams::FromCamera(i, values[i]);
        if (!CCameraData::CanSend(i, value))
            return CCameraData::RefusedValueText(i, value);
    }
    return {};
}

} // namespace zr
