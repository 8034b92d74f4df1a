#pragma once

#include <chrono>
#include <ctime>
#include <string>

namespace zr::platform {

// The local date and time of `t`, from the system's time zone.
std::tm LocalTime(std::time_t t);

// The local date and time now.
inline std::tm LocalNow() {
    return LocalTime(std::time(nullptr));
}

// The local time with milliseconds and the offset from UTC, as ISO 8601
// writes it: 2026-12-13T10:15:02.123+01:00.
std::string IsoLocalTime(std::chrono::system_clock::time_point when);

} // namespace zr::platform
