#pragma once

#include <optional>

namespace zr {

// What the user did to a scroll bar.
enum class ScrollCode {
    LineUp,  // line left / up
    LineDown,
    PageUp,
    PageDown,
    ThumbPosition,  // thumb released at the tracked position
    ThumbTrack,     // thumb dragged to the tracked position
    Top,
    Bottom,
    EndScroll,
};

constexpr int kScrollLineStep = 1;
constexpr int kScrollPageStep = 10;

// The position a scroll code asks for: a line or page away from `position`,
// kept inside minimum..maximum, or the tracked position. Nothing for the
// codes the panel does not act on (top, bottom, end of scroll).
std::optional<int> NextScrollPosition(ScrollCode code, int position, int minimum, int maximum,
                                      int trackPosition);

}  // namespace zr
