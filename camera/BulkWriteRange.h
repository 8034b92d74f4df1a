#pragma once

#include <vector>

#include "ZrFile.h"

namespace zr {

// A value of a settings file that lies outside its row's range. A bulk write
// sends such a value as it is, and the camera keeps it. All numbers are in
// camera units, as the file holds them.
struct RangeViolation {
    int row;
    int value;
    int min;
    int max;
};

// The rows a bulk write sends whose value in `values` lies outside the row's
// minimum..maximum, in row order; empty when the whole file is in range.
// The factory-set row is passed over: a bulk write always sends it as 0.
std::vector<RangeViolation> FindBulkWriteRangeViolations(const ZrValues& values);

} // namespace zr
