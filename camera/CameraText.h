#pragma once

#include <string>
#include <string_view>

namespace zr {

// The camera's text bytes as people read them, in UTF-8. The camera stores
// single-byte characters of code page 932: a zero byte ends the text;
// 0x20..0x7E are themselves; 0xA1..0xDF are the half-width katakana
// U+FF61..U+FF9F; every other byte (the control characters, DEL,
// 0x80..0xA0, 0xE0..0xFF) shows as U+FFFD. The result never holds a
// control character. Every text shown of the camera's identity goes
// through this.
std::string CameraTextToDisplay(std::string_view bytes);

// The edit fields' round trip (the Manual Command texts, the serial-number
// edit), where a text typed or read must come back as the same bytes:
// ASCII and the half-width katakana as above, every other byte as the
// Latin-1 character of the same value, so nothing is lost. Not for texts
// that are only shown: those go through CameraTextToDisplay.
std::string CameraBytesToUtf8(std::string_view bytes);

// The camera bytes of a UTF-8 text: the reverse of CameraBytesToUtf8. A
// character the camera cannot store, and a broken UTF-8 sequence, become '?'.
std::string Utf8ToCameraBytes(std::string_view text);

} // namespace zr
