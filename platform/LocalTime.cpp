/*
 * Formats a time point as ISO 8601 local time with milliseconds and UTC offset. The offset is
 * found by reading the local broken-down time back into seconds through DaysFromCivil and
 * subtracting the real seconds.
 */
#include "platform/LocalTime.h"

#include <cstdio>

namespace zr::platform {
namespace {

// Days from 1970-01-01 to the date (proleptic Gregorian calendar).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and the leap
    // day falls last.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day counted from March 1. January 1 (m=1, shifted to 10) gives (1530+2)/5 = 306.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

} // namespace

std::string IsoLocalTime(std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<milliseconds>(when.time_since_epoch()).count();
    long long seconds = sinceEpoch / 1000;
    long long millis = sinceEpoch % 1000;
    // Division truncates toward zero, so times before 1970 are floored: -1 ms becomes second -1
    // with 999 ms.
    if (millis < 0) {
        millis += 1000;
        --seconds;
    }
    const std::tm local = LocalTime(static_cast<std::time_t>(seconds));
    // The offset is the local wall clock read as if it were UTC, less the time.
    const long long wall =
        DaysFromCivil(local.tm_year + 1900LL, static_cast<unsigned>(local.tm_mon + 1),
                      static_cast<unsigned>(local.tm_mday)) *
            86400 +
        local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec;
    // A wall clock 3600 s ahead of UTC gives +60 minutes, printed "+01:00".
    const int offsetMinutes = static_cast<int>((wall - seconds) / 60);
    const int absolute = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02d:%02d",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, static_cast<int>(millis),
                  offsetMinutes < 0 ? '-' : '+', absolute / 60 % 100, absolute % 60);
    return text;
}

} // namespace zr::platform
