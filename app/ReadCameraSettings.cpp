#include "ReadCameraSettings.h"

#include <numeric>
#include <vector>

#include "CameraData.h"
#include "ReadBack.h"

namespace zr {

// A read-back against the kept values reads every reported row without
// keeping it; where the camera differs, the difference carries its value.
int ReadCameraSettings(CCameraData& camera, ZrValues& values) {
    values = CollectZrValues(camera);
    std::vector<int> rows(PARAM_COUNT);
    std::iota(rows.begin(), rows.end(), 0);
    const ReadBackResult readBack = ReadBackWritten(camera, values, rows);
    if (!readBack.Completed())
        return readBack.result;
    for (const ZrDifference& difference : readBack.differences)
        values[static_cast<std::size_t>(difference.index)] = difference.actual;
    return 0;
}

} // namespace zr
