// Holding a camera at its settings: read who it is and the rows that matter,
// write only those that differ, and read them back. zrctl apply, the keeper's
// round and the Python module's Camera.apply are this one routine.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "CameraIdentity.h"
#include "ZrCompare.h"
#include "ZrFile.h"

class CCameraData;

namespace zr {

// The settings a camera is to hold: the values (file units, as a .zr file
// holds them) of the listed rows. Only bulk-write settings are listed.
struct SettingsTarget {
    ZrValues values{};
    std::vector<int> rows; // row order, each once

    // Sets one row (file units); a row given again keeps its last value.
    void Set(int row, int32_t value);
};

struct ApplyOutcome {
    enum class Step { Identity, Compare, Write, ReadBack, Done };

    // Where it ended: Done, or the step whose exchange failed (result: minus
    // the status code, or CCameraData::STOPPED; failedRow: the row).
    Step step = Step::Identity;
    int result = 0;
    int failedRow = -1;
    CameraIdentity identity;
    // The rows whose camera value differed: expected is the target's value,
    // actual the camera's before anything was written.
    std::vector<ZrDifference> differing;
    // The rows written so far, in the bulk write's order: expected is what
    // was sent, actual what the camera held when read back (the value sent
    // until the read-back has read it).
    std::vector<ZrDifference> written;
    // The written rows whose read-back differs from what was sent.
    std::vector<int> notTaken;

    bool Completed() const { return step == Step::Done; }
};

// Reads the identity (rows 19..40; not when `known` is the camera's, read
// just before), then the target's rows; unless
// `checkOnly`, writes the rows that differ in the bulk write's order and
// reads them back. Stops at the first failed exchange, and between two
// exchanges when the camera object's user interface asks to stop. The
// camera object's kept values of the target's rows are left as they were.
// Shows no message itself.
ApplyOutcome ApplySettings(CCameraData& camera, const SettingsTarget& target, bool checkOnly,
                           const CameraIdentity* known = nullptr);

// The keys of its results as zrctl's JSON and the Python module's dict give
// them.
namespace apply_keys {
inline constexpr const char* kIdentity = "identity";
inline constexpr const char* kDiffering = "differing";
inline constexpr const char* kWritten = "written";
inline constexpr const char* kNotTaken = "not_taken";
inline constexpr const char* kFile = "file";
inline constexpr const char* kSent = "sent";
inline constexpr const char* kCamera = "camera";
} // namespace apply_keys

} // namespace zr
