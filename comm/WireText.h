#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zr {

// The bytes of the camera's serial line as text, for traces and logs: the
// protocol's control characters as <STX>, <ETX>, <ENQ>, <ACK>, <NAK>;
// printable ASCII as it is; every other byte as <XX> in hex, '<' too, so
// that a name in the text is always a byte.
std::string WireText(std::span<const std::uint8_t> bytes);
std::string WireText(std::string_view bytes);

// The bytes as hex pairs with one blank between: "02 30 31 03".
std::string WireHex(std::span<const std::uint8_t> bytes);
std::string WireHex(std::string_view bytes);

} // namespace zr
