#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "CommPort.h"

namespace zrctl {

// One transfer: TX (to the camera) or RX (from it), the bytes in hex, then
// as the line's text (zr::WireText).
std::string FormatTraceTransfer(zr::WireDirection direction, const uint8_t* bytes,
                                std::size_t count);

// One traced transfer as a line: local time with microseconds, then the
// transfer.
std::string FormatTraceLine(zr::WireDirection direction, const uint8_t* bytes, std::size_t count,
                            std::chrono::system_clock::time_point when);

// A wire observer that writes every transfer to the stream.
zr::WireObserver MakeTraceObserver(std::FILE* stream);

} // namespace zrctl
