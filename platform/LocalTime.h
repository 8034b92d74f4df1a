#pragma once

#include <ctime>

namespace zr::platform {

// The local date and time of `t`, from the system's time zone.
std::tm LocalTime(std::time_t t);

// The local date and time now.
inline std::tm LocalNow() {
    return LocalTime(std::time(nullptr));
}

} // namespace zr::platform
