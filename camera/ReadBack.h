#pragma once

#include <string>
#include <vector>

#include "ZrCompare.h"
#include "ZrFile.h"

class CCameraData;

namespace zr {

// Whether a written row can be read back and compared: a row the camera
// reports, less the factory-set row, which is a command rather than a setting.
bool IsReadBackRow(int index);

inline constexpr const char* kReadingBackTitle = "Reading the settings back from the camera";

struct ReadBackResult {
    // 0 when every row was read back. Otherwise the failing read's result:
    // minus the status code (the camera object holds it, ShowCommError shows
    // it), or CCameraData::STOPPED when the user asked to stop; failedRow is
    // the row it was reading, and the rows before it have been compared.
    int result = 0;
    int failedRow = -1;
    // The rows read back whose camera value differs from what was sent, in
    // row order: expected is the value sent, actual the camera's, both in
    // file units (as a .zr file holds them).
    std::vector<ZrDifference> differences;

    bool Completed() const { return result >= 0; }
    bool AllTook() const { return Completed() && differences.empty(); }
};

// Reads each of `rows` from the camera and compares it with `sent` (file
// units: the to-camera conversion of the values written). Rows that are not
// IsReadBackRow are passed over, and a row listed twice is read once. The camera object's kept
// values stay as they were before the read-back, so they go on holding what was written (a Save
// after a write keeps the file's values, never the camera's).
//
// Each read is reported to the camera object's user interface as a
// whole-camera read step ("Uploading %1 data from camera...") of one long
// operation (kReadingBackTitle); before each read, its stop request may end
// it. Shows no message itself.
ReadBackResult ReadBackWritten(CCameraData& camera, const ZrValues& sent,
                               const std::vector<int>& rows);

// The read-back after a bulk write: the rows a comparison of two settings
// looks at (ComparedRows).
ReadBackResult ReadBackWritten(CCameraData& camera, const ZrValues& sent);

// One row that did not take, for a message:
// "Black Level (row 8): sent 64, the camera holds 128".
std::string DescribeReadBackDifference(const ZrDifference& difference);

} // namespace zr
