#pragma once

#include <string>

namespace zrctl {

// The SHA-256 digest of the bytes, as 64 lower-case hex digits.
std::string Sha256Hex(const std::string& bytes);

} // namespace zrctl
