#pragma once

#include <functional>
#include <optional>

#include "ParamTable.h"

namespace zr {

// One START/WIDTH pair of the scan area. The read-out window has to end
// inside the sensor: START + WIDTH <= limit - 1.
struct ScanAreaPair {
    int startParam;
    int widthParam;
    int limit; // sensor size + 1

    bool Holds(int param) const { return param == startParam || param == widthParam; }
    int PartnerOf(int param) const { return param == startParam ? widthParam : startParam; }
};

inline constexpr ScanAreaPair kHorizontalScanPair{PI_H_START, PI_H_WIDTH, 1281};
inline constexpr ScanAreaPair kVerticalScanPair{PI_V_START, PI_V_WIDTH, 1025};

// The pair a START/WIDTH parameter belongs to, or null for any other parameter.
const ScanAreaPair* FindScanAreaPair(int param);

// Where the partner bar has to go when the moved bar of a pair stands at
// movedPos and the partner at partnerPos; nothing when the window still fits.
std::optional<int> CoupledPartnerPosition(const ScanAreaPair& pair, int movedPos, int partnerPos);

// Pulls the partner back before the moved bar is written, so the camera never
// holds a window that ends outside the sensor. `send` writes a parameter
// (negative on failure, the error already reported); `show` puts the partner
// bar and its text at the new position, and runs only when the write
// succeeded. Returns the send result, or nothing when no write was needed.
std::optional<int> CouplePartner(const ScanAreaPair& pair, int movedParam, int movedPos,
                                 int partnerPos,
                                 const std::function<int(int param, int value)>& send,
                                 const std::function<void(int param, int value)>& show);

} // namespace zr
