#pragma once

namespace zr {

// What the user did to a scroll bar, as the toolkit reports it. The codes
// are those of a dialog's horizontal and vertical scroll notifications.
enum class ScrollCode {
    LineUp, // line left / up
    LineDown,
    PageUp,
    PageDown,
    ThumbPosition, // thumb released at the tracked position
    ThumbTrack,    // thumb dragged to the tracked position
    Top,
    Bottom,
    EndScroll,
};

} // namespace zr
