/*
 * Maps a scroll code to the bar's next position, and clamps line and page steps to the bar's
 * range.
 */
#include "ScrollStep.h"

#include <algorithm>

namespace zr {

std::optional<int> NextScrollPosition(ScrollCode code, int position, int minimum, int maximum,
                                      int trackPosition) {
    switch (code) {
    case ScrollCode::LineUp:
        return std::max(position - kScrollLineStep, minimum);
    case ScrollCode::LineDown:
        return std::min(position + kScrollLineStep, maximum);
    case ScrollCode::PageUp:
        // Page steps stop at the ends: position 5 with minimum 0 gives max(-5, 0) = 0.
        return std::max(position - kScrollPageStep, minimum);
    case ScrollCode::PageDown:
        return std::min(position + kScrollPageStep, maximum);
    case ScrollCode::ThumbPosition:
    case ScrollCode::ThumbTrack:
        // Thumb codes return the tracked position as it is, without clamping it to
        // minimum..maximum.
        return trackPosition;
    case ScrollCode::Top:
    case ScrollCode::Bottom:
    case ScrollCode::EndScroll:
        break;
    }
    return std::nullopt;
}

} // namespace zr
