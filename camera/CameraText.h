#pragma once

#include <string>
#include <string_view>

namespace zr {

// The camera stores single-byte characters of code page 932: ASCII, and the
// half-width katakana at 0xA1..0xDF. The windows speak UTF-8. Other bytes
// are shown as the Latin-1 characters of the same value, so nothing the
// camera holds is lost on the way to the screen.
std::string CameraBytesToUtf8(std::string_view bytes);

// The camera bytes of a UTF-8 text: the reverse of CameraBytesToUtf8. A
// character the camera cannot store, and a broken UTF-8 sequence, become '?'.
std::string Utf8ToCameraBytes(std::string_view text);

} // namespace zr
