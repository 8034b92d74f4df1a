#pragma once

#include <ctime>

namespace zr::ui {

// The local date and time of `t`, from the system's time zone. Each shell
// provides it beside LockedFile: shell/qt in POSIX, shell/win32 in Win32.
std::tm LocalTime(std::time_t t);

// The local date and time now.
inline std::tm LocalNow() {
    return LocalTime(std::time(nullptr));
}

} // namespace zr::ui
