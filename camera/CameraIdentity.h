#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

class CCameraParams;

namespace zr {

// Who the camera is, as people read it: the identification texts of its
// information registers (rows 19..40), each through CameraTextToDisplay.
// The panel's caption and information texts, zrctl info and the Python
// module's info() all show these.
struct CameraIdentity {
    std::string vendor;
    std::string model;
    std::string serial;
    std::string version;
    int serialDigits = 0; // 0: seven-digit serial number, 1: eight-digit

    // ("vendor", ...), ("model", ...), ("serial", ...), ("version", ...).
    std::vector<std::pair<std::string, std::string>> Fields() const;
};

// From the values kept for rows 19..40; no camera traffic.
CameraIdentity IdentityOf(const CCameraParams& kept);

struct IdentityReading {
    int result = 0;     // 0, or the failing read's negative result
    int failedRow = -1; // the row whose read failed
    CameraIdentity identity;

    bool Ok() const { return result >= 0; }
};

// Reads rows 19..40 in order with readRow (which keeps what it reads in
// `camera`), stopping at the first failure, then gives IdentityOf(camera).
IdentityReading ReadCameraIdentity(const CCameraParams& camera,
                                   const std::function<int(int row)>& readRow);

} // namespace zr
