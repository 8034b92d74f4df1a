#pragma once

#include <optional>

#include "uikit/ScrollCode.h"

namespace zr {

constexpr int kScrollLineStep = 1;
constexpr int kScrollPageStep = 10;

// The position a scroll code asks for: a line or page away from `position`,
// kept inside minimum..maximum, or the tracked position. Nothing for the
// codes the panel does not act on (top, bottom, end of scroll).
std::optional<int> NextScrollPosition(ScrollCode code, int position, int minimum, int maximum,
                                      int trackPosition);

} // namespace zr
