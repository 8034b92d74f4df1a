/*
 * Maps the scan-area radios to a read-out mode and scales that mode's window from sensor
 * coordinates into preview pixels.
 */
#include "ScanAreaGeometry.h"

namespace zr {

ScanAreaMode ScanAreaModeFromRadios(bool onChecked, bool xgaChecked, bool vgaChecked) {
    if (onChecked)
        return ScanAreaMode::Window;
    if (xgaChecked)
        return ScanAreaMode::Xga;
    if (vgaChecked)
        return ScanAreaMode::Vga;
    return ScanAreaMode::Full;
}

PreviewRect ScanAreaPreviewRect(int w, int h, ScanAreaMode mode, const ScanAreaBars& bars) {
    // For a 320-pixel-wide preview, 1024 columns give 320 * 1024 / 1280 = 256, where dividing
    // first would give 0.
    auto sx = [w](int columns) { return w * columns / kSensorColumns; };
    auto sy = [h](int rows) { return h * rows / kSensorRows; };
    switch (mode) {
    case ScanAreaMode::Window:
        return {sx(bars.hStart), sy(bars.vStart), sx(bars.hWidth), sy(bars.vWidth)};
    case ScanAreaMode::Xga:
        return {sx(128), sy(128), sx(1024), sy(768)}; // centred 1024 x 768
    case ScanAreaMode::Vga:
        return {sx(320), sy(272), sx(640), sy(480)}; // centred 640 x 480
    case ScanAreaMode::Full:
        break;
    }
    // Full falls through to the whole picture.
    return {0, 0, w, h};
}

} // namespace zr
