#pragma once

#include <cstdint>
#include <functional>

namespace zr::ui {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Rgb&) const = default;
};

struct SurfaceRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const SurfaceRect&) const = default;
};

// One picture of a surface: the whole surface in `background`, then one
// rectangle filled with `fill`. Pixels of the surface, origin top left.
struct SurfaceFill {
    Rgb background;
    SurfaceRect rect;
    Rgb fill;
    bool operator==(const SurfaceFill&) const = default;
};

// Asked by the toolkit each time the surface paints (exposed, resized, or
// invalidated by the rule), with the surface's size in pixels: the frame
// control's whole rectangle, its border included. The painter must be cheap
// and must not call back into the dialog; it describes, the toolkit draws.
using SurfacePainter = std::function<SurfaceFill(int width, int height)>;

} // namespace zr::ui
