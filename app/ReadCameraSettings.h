#pragma once

#include "ZrFile.h"

class CCameraData;

namespace zr {

// Reads what the camera holds into `values`, as a .zr file holds them, for a
// backup: every row a settings file restores. Rows the camera does not report
// keep the camera object's kept values. The kept values themselves stay as
// they were, so the document goes on showing and saving its own. Returns 0,
// or the failing read's result (minus a status code, not yet shown, or
// CCameraData::STOPPED); `values` is then unusable.
int ReadCameraSettings(CCameraData& camera, ZrValues& values);

} // namespace zr
