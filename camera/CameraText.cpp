/*
 * Converts between the camera's single-byte text and UTF-8. The display conversion stops at a zero
 * byte and turns anything outside printable ASCII and the katakana byte range into U+FFFD. The
 * edit round trip maps every byte either to a code point below U+0100 or into the katakana block,
 * so Utf8ToCameraBytes can turn it back into the same byte.
 */
#include "CameraText.h"

namespace zr {
namespace {

constexpr unsigned kKatakanaFirstByte = 0xA1;
constexpr unsigned kKatakanaLastByte = 0xDF;
// A byte b in 0xA1..0xDF maps to U+FF61 + (b - 0xA1), e.g. 0xA5 maps to U+FF65.
constexpr char32_t kHalfWidthKatakanaFirst = 0xFF61; // U+FF61 is byte 0xA1
constexpr char kUnstorable = '?';

// Writes one to three bytes, which covers code points below U+10000, the only ones this file
// passes in; e.g. U+00E9 becomes 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The next code point of `text` from `pos`, advancing `pos`; nothing valid
// gives U+FFFD after one byte.
char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
    constexpr char32_t kBroken = 0xFFFD;
    const auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80)
        return lead;
    int more = 0;
    char32_t c = 0;
    if ((lead & 0xE0) == 0xC0) {
        more = 1;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3;
        c = lead & 0x07;
    } else {
        return kBroken;
    }
    // pos moves on only when every continuation byte is good. Otherwise it stays just past the
    // lead byte, so the next byte is read again as a fresh lead.
    std::size_t p = pos;
    for (int i = 0; i < more; ++i, ++p) {
        if (p >= text.size() || (static_cast<unsigned char>(text[p]) & 0xC0) != 0x80)
            return kBroken;
        c = (c << 6) | (static_cast<unsigned char>(text[p]) & 0x3F);
    }
    pos = p;
    return c;
}

} // namespace

std::string CameraTextToDisplay(std::string_view bytes) {
    constexpr char32_t kUnknown = 0xFFFD;
    std::string out;
    out.reserve(bytes.size());
    for (char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        // Stops here, so bytes after a zero never show.
        if (byte == 0)
            break;
        if (byte >= 0x20 && byte <= 0x7E)
            out += b;
        else if (byte >= kKatakanaFirstByte && byte <= kKatakanaLastByte)
            AppendUtf8(out, kHalfWidthKatakanaFirst + (byte - kKatakanaFirstByte));
        else
            AppendUtf8(out, kUnknown);
    }
    return out;
}

std::string CameraBytesToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        // There is no zero-byte stop here: every byte, zero included, gets a code point, so the
        // whole text comes back.
        if (byte >= kKatakanaFirstByte && byte <= kKatakanaLastByte)
            AppendUtf8(out, kHalfWidthKatakanaFirst + (byte - kKatakanaFirstByte));
        else
            AppendUtf8(out, byte);
    }
    return out;
}

std::string Utf8ToCameraBytes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t c = NextCodePoint(text, pos);
        const char32_t lastKatakana =
            kHalfWidthKatakanaFirst + (kKatakanaLastByte - kKatakanaFirstByte);
        // Code points up to U+00FF become the byte of the same value, which reverses
        // CameraBytesToUtf8; e.g. U+00E9 gives 0xE9.
        if (c <= 0xFF)
            out += static_cast<char>(c);
        else if (c >= kHalfWidthKatakanaFirst && c <= lastKatakana)
            out += static_cast<char>(kKatakanaFirstByte + (c - kHalfWidthKatakanaFirst));
        else
            out += kUnstorable;
    }
    return out;
}

} // namespace zr
