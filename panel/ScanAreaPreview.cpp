/*
 * Turns the scaled window rectangle into a fill: the frame colour behind, the window colour
 * inside.
 */
#include "ScanAreaPreview.h"

namespace zr {

ui::SurfaceFill ScanAreaPicture(int width, int height, ScanAreaMode mode,
                                const ScanAreaBars& bars) {
    const PreviewRect r = ScanAreaPreviewRect(width, height, mode, bars);
    return {kScanFrameColour, {r.x, r.y, r.width, r.height}, kScanWindowColour};
}

} // namespace zr
