#include "ZrFile.h"

namespace zr {
namespace {

class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    std::size_t Remaining() const { return m_bytes.size() - m_pos; }

    bool U8(uint32_t& v) { return Take(1, v); }
    bool U16(uint32_t& v) { return Take(2, v); }
    bool U32(uint32_t& v) { return Take(4, v); }

    std::span<const uint8_t> Bytes(std::size_t n) {
        auto s = m_bytes.subspan(m_pos, n);
        m_pos += n;
        return s;
    }

private:
    bool Take(std::size_t n, uint32_t& v) {
        if (Remaining() < n)
            return false;
        v = 0;
        for (std::size_t i = 0; i < n; ++i)
            v |= static_cast<uint32_t>(m_bytes[m_pos + i]) << (8 * i);
        m_pos += n;
        return true;
    }

    std::span<const uint8_t> m_bytes;
    std::size_t m_pos = 0;
};

constexpr uint32_t kWideMarker = 0xFFFE;

// Reads the length of a length-prefixed string: one byte below 255, else
// 0xFF and 16 bits, else 0xFF, 0xFFFF and 32 bits. 0xFF 0xFFFE announces
// 16-bit characters and sets wide.
bool ReadLength(ByteReader& in, uint32_t& length, bool& wide) {
    uint32_t v = 0;
    if (!in.U8(v))
        return false;
    if (v < 0xFF) {
        length = v;
        return true;
    }
    if (!in.U16(v))
        return false;
    if (v == kWideMarker) {
        if (wide)
            return false; // a second marker is not a valid form
        wide = true;
        return ReadLength(in, length, wide);
    }
    if (v < 0xFFFF) {
        length = v;
        return true;
    }
    return in.U32(length);
}

// Reads a length-prefixed string into 8-bit characters; false when the
// bytes end first.
bool ReadPrefixedString(ByteReader& in, std::string& text) {
    uint32_t length = 0;
    bool wide = false;
    if (!ReadLength(in, length, wide))
        return false;
    uint64_t need = static_cast<uint64_t>(length) * (wide ? 2 : 1);
    if (need > in.Remaining())
        return false;
    auto bytes = in.Bytes(static_cast<std::size_t>(need));
    text.clear();
    if (!wide) {
        text.assign(bytes.begin(), bytes.end());
        return true;
    }
    // 16-bit characters become 8-bit ones; what has no 8-bit form cannot
    // match the header and becomes '?'.
    for (std::size_t i = 0; i < length; ++i) {
        unsigned c = bytes[2 * i] | (bytes[2 * i + 1] << 8);
        text += c < 0x100 ? static_cast<char>(c) : '?';
    }
    return true;
}

} // namespace

std::vector<uint8_t> EncodeZr(const ZrValues& values) {
    std::vector<uint8_t> out;
    out.reserve(kZrFileSize);
    out.push_back(static_cast<uint8_t>(kZrHeader.size()));
    out.insert(out.end(), kZrHeader.begin(), kZrHeader.end());
    for (int32_t v : values) {
        uint32_t u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
    return out;
}

ZrParseResult DecodeZr(std::span<const uint8_t> bytes) {
    ZrParseResult result;
    if (bytes.empty()) {
        result.status = ZrParseStatus::Empty;
        return result;
    }
    ByteReader in(bytes);
    std::string header;
    if (!ReadPrefixedString(in, header)) {
        result.status = ZrParseStatus::Truncated;
        return result;
    }
    if (header != kZrHeader) {
        result.status = ZrParseStatus::HeaderMismatch;
        return result;
    }
    for (int32_t& v : result.values) {
        uint32_t u = 0;
        if (!in.U32(u)) {
            result.status = ZrParseStatus::Truncated;
            result.values = {};
            return result;
        }
        v = static_cast<int32_t>(u);
    }
    result.status = ZrParseStatus::Ok;
    return result;
}

} // namespace zr
