#pragma once

#include <string>

namespace zr {

// The SHA-256 digest of the bytes, as 64 lower-case hex digits, from the
// system's own cryptography (OpenSSL's libcrypto; CNG on Windows).
std::string Sha256Hex(const std::string& bytes);

} // namespace zr
