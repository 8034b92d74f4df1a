// Records what the host wrote and read, as the port itself saw it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "CommPort.h"

namespace zrtest {

struct WireLog {
    std::vector<std::uint8_t> toCamera;
    std::vector<std::uint8_t> fromCamera;

    void Attach(CCommPort& port) {
        port.SetWireObserver(
            [this](zr::WireDirection d, const std::uint8_t* b, std::size_t n, auto) {
                std::vector<std::uint8_t>& into =
                    d == zr::WireDirection::ToCamera ? toCamera : fromCamera;
                into.insert(into.end(), b, b + n);
            });
    }
};

} // namespace zrtest
