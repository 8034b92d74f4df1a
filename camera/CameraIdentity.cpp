/*
 * Turns the kept information-register values into display texts, reading those registers from the
 * camera first when asked. ReadCameraIdentity calls readRow for every row from PI_INFO_FIRST to
 * PI_INFO_LAST before decoding, so the identity is built from the values readRow has just kept.
 */
#include "CameraIdentity.h"

#include "CameraInfo.h"
#include "CameraParams.h"
#include "CameraText.h"

namespace zr {

std::vector<std::pair<std::string, std::string>> CameraIdentity::Fields() const {
    return {{"vendor", vendor}, {"model", model}, {"serial", serial}, {"version", version}};
}

CameraIdentity IdentityOf(const CCameraParams& kept) {
    const CameraInfo info = DecodeCameraInfo(kept);
    return {CameraTextToDisplay(info.vendor), CameraTextToDisplay(info.model),
            CameraTextToDisplay(info.serial), CameraTextToDisplay(info.version), info.serialDigits};
}

IdentityReading ReadCameraIdentity(const CCameraParams& camera,
                                   const std::function<int(int row)>& readRow) {
    IdentityReading reading;
    for (int row = PI_INFO_FIRST; row <= PI_INFO_LAST; ++row) {
        // The first negative result ends the reading with an empty identity, e.g. a failure at row
        // 23 leaves rows 24 onward unread.
        if (const int result = readRow(row); result < 0) {
            reading.result = result;
            reading.failedRow = row;
            return reading;
        }
    }
    reading.identity = IdentityOf(camera);
    return reading;
}

} // namespace zr
