/*
 * Keeps a scan-area START/WIDTH pair within its limit by working out where the partner bar must be
 * pulled back to, then writing and showing it.
 */
#include "ScanAreaCoupling.h"

namespace zr {

const ScanAreaPair* FindScanAreaPair(int param) {
    if (kHorizontalScanPair.Holds(param))
        return &kHorizontalScanPair;
    if (kVerticalScanPair.Holds(param))
        return &kVerticalScanPair;
    return nullptr;
}

std::optional<int> CoupledPartnerPosition(const ScanAreaPair& pair, int movedPos, int partnerPos) {
    // For example, the horizontal limit 1281 with the moved bar at 300 gives 981: a partner at
    // 1000 goes to 981, and one at 900 stays.
    int q = pair.limit - movedPos;
    if (q < partnerPos)
        return q;
    return std::nullopt;
}

std::optional<int> CouplePartner(const ScanAreaPair& pair, int movedParam, int movedPos,
                                 int partnerPos, const std::function<int(int, int)>& send,
                                 const std::function<void(int, int)>& show) {
    std::optional<int> q = CoupledPartnerPosition(pair, movedPos, partnerPos);
    if (!q)
        return std::nullopt;
    int partner = pair.PartnerOf(movedParam);
    int r = send(partner, *q);
    if (r >= 0)
        show(partner, *q);
    return r;
}

} // namespace zr
