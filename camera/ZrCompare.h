#pragma once

#include <cstdint>
#include <vector>

#include "ZrFile.h"

namespace zr {

// True for the rows a comparison of two settings looks at: the rows a bulk
// write sends, less the factory-set row, which is a command rather than a
// setting (a bulk write never starts a factory set).
bool IsComparedRow(int index);

// The compared rows, in row order.
std::vector<int> ComparedRows();

// One row whose values differ, in file units (as a .zr file holds them).
struct ZrDifference {
    int index = 0;
    int32_t expected = 0;
    int32_t actual = 0;
};

// The compared rows whose values differ, in row order; empty when the two
// settings are equal.
std::vector<ZrDifference> CompareSettings(const ZrValues& expected, const ZrValues& actual);

// The same for the given rows, whatever their flags (a read-back of single
// writes compares exactly the rows written); in row order, each row once.
std::vector<ZrDifference> CompareRows(const ZrValues& expected, const ZrValues& actual,
                                      const std::vector<int>& rows);

} // namespace zr
