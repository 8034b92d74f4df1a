/*
 * Gives local calendar time through the reentrant localtime_r, which fills a caller-owned tm.
 */
#include "platform/LocalTime.h"

namespace zr::platform {

std::tm LocalTime(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

} // namespace zr::platform
