// Frame building and checking for the tests, written independently of the simulator's
// own code so that a checksum or hex mistake there cannot hide here.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace simtest {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t kStx = 0x02;
inline constexpr std::uint8_t kEtx = 0x03;
inline constexpr std::uint8_t kEnq = 0x05;
inline constexpr std::uint8_t kAck = 0x06;
inline constexpr std::uint8_t kNak = 0x15;

inline Bytes ToBytes(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

inline std::string SumText(std::string_view text) {
    unsigned sum = kStx + kEtx;
    for (char c : text) {
        sum += static_cast<unsigned char>(c);
    }
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02X", (~sum) & 0xFFu);
    return buf;
}

// STX text ETX and the given checksum characters.
inline Bytes Framed(std::string_view text, std::string_view sum) {
    return Cat({Bytes{kStx}, ToBytes(text), Bytes{kEtx}, ToBytes(sum)});
}

// STX text ETX and the correct checksum.
inline Bytes Framed(std::string_view text) {
    return Framed(text, SumText(text));
}

} // namespace simtest
