#pragma once

namespace zr {

// The camera's read-out modes (values of the scan-area parameter).
enum class ScanAreaMode { Full = 0, Window = 1, Xga = 2, Vga = 3 };

// The mode the preview shows, from the checked radios: the first checked of
// ON, XGA, VGA; none of them means the full frame.
ScanAreaMode ScanAreaModeFromRadios(bool onChecked, bool xgaChecked, bool vgaChecked);

// Positions of the four START/WIDTH bars, in sensor columns and rows (1-based starts).
struct ScanAreaBars {
    int hStart = 1;
    int hWidth = 1280;
    int vStart = 1;
    int vWidth = 1024;
};

struct PreviewRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PreviewRect&) const = default;
};

constexpr int kSensorColumns = 1280;
constexpr int kSensorRows = 1024;

// The read-out window scaled into a picture of frameWidth x frameHeight
// pixels. Integer arithmetic, product first, so the picture matches the
// camera's own rounding. The bar positions are used as offsets as they are,
// so START = 1 lands one sensor column in, not at zero.
PreviewRect ScanAreaPreviewRect(int frameWidth, int frameHeight, ScanAreaMode mode,
                                const ScanAreaBars& bars);

} // namespace zr
