/*
 * Gives local calendar time through localtime_s, which takes the destination tm first.
 */
#include "platform/LocalTime.h"

namespace zr::platform {

std::tm LocalTime(std::time_t t) {
    std::tm local{};
    localtime_s(&local, &t);
    return local;
}

} // namespace zr::platform
