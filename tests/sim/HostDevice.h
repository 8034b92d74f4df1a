// The host's end of a simulated camera's device: opened raw, as a program opens
// a serial port, and read with a guard against hanging the test run.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "WireHelpers.h"

namespace simtest {

// Only a guard against hanging the test run; nothing here measures time.
inline constexpr int kGuardMs = 5000;

inline int OpenRaw(const std::string& path, int flags = 0) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | flags);
    if (fd >= 0) {
        termios t{};
        tcgetattr(fd, &t);
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
    }
    return fd;
}

inline void Write(int fd, const Bytes& b) {
    ASSERT_EQ(write(fd, b.data(), b.size()), static_cast<ssize_t>(b.size()));
}

// Up to n bytes, or fewer when the guard runs out or the other side closes.
inline Bytes ReadUpTo(int fd, std::size_t n) {
    Bytes got;
    while (got.size() < n) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, kGuardMs) <= 0) {
            break;
        }
        std::uint8_t buf[64];
        const ssize_t r = read(fd, buf, std::min(sizeof buf, n - got.size()));
        if (r <= 0) {
            break;
        }
        got.insert(got.end(), buf, buf + r);
    }
    return got;
}

} // namespace simtest
