#pragma once

#include "ScanAreaGeometry.h"
#include "uikit/Surface.h"

namespace zr {

// The small picture of the scan area: the full sensor in black, the read-out
// window filled in colour. It keeps nothing: the panel describes it afresh
// from the checked mode and the four bar positions each time the preview
// surface paints, so the picture always shows the controls as they stand.
inline constexpr ui::Rgb kScanWindowColour{150, 200, 190};
inline constexpr ui::Rgb kScanFrameColour{0, 0, 0};

ui::SurfaceFill ScanAreaPicture(int width, int height, ScanAreaMode mode, const ScanAreaBars& bars);

} // namespace zr
