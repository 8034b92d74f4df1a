#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "CommPort.h"

namespace zrctl {

// One traced transfer as a line: local time with microseconds, TX (to the
// camera) or RX (from it), the bytes in hex, then as the line's text
// (zr::WireText).
std::string FormatTraceLine(zr::WireDirection direction, const uint8_t* bytes, std::size_t count,
                            std::chrono::system_clock::time_point when);

// A wire observer that writes every transfer to each of the streams.
zr::WireObserver MakeTraceObserver(std::vector<std::FILE*> streams);

} // namespace zrctl
