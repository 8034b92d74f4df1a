/*
 * Checks each row a bulk write sends, except the factory-set row, against its table minimum and
 * maximum, and collects each out-of-range value with its limits.
 */
#include "BulkWriteRange.h"

#include "ParamTable.h"

namespace zr {

std::vector<RangeViolation> FindBulkWriteRangeViolations(const ZrValues& values) {
    std::vector<RangeViolation> violations;
    for (int i = 0; i < ZR_VALUE_COUNT; ++i) {
        const CameraParamDef& def = g_ParamDefs[i];
        if (!(def.flags & PARAM_WRITE_ALL) || i == PI_FACTORY_SET)
            continue;
        const int value = values[static_cast<std::size_t>(i)];
        if (value < def.minimum || value > def.maximum)
            violations.push_back({i, value, def.minimum, def.maximum});
    }
    return violations;
}

} // namespace zr
