#pragma once

#include <string>

namespace zrctl {

// What every message of zrctl on stderr starts with.
inline constexpr const char* kMessagePrefix = "zrctl: ";

// Prints a message on stderr as "zrctl: TEXT", on a line of its own (an open
// progress line is ended first). The progress lines and the byte trace are
// the only other things zrctl writes there.
void Tell(const std::string& text);

} // namespace zrctl
