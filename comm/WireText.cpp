/*
 * Renders serial-line bytes as readable text or as spaced hex for traces. The string_view
 * overloads only view the same bytes as unsigned through AsBytes and share the span code.
 */
#include "WireText.h"

#include "ControlCharacters.h"

namespace zr {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendHex(std::string& out, std::uint8_t b) {
    // High nibble first: 0x1F gives "1F".
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 0x0F];
}

const char* ControlName(std::uint8_t b) {
    // Only these five bytes get names; nullptr sends any other byte on to the printable or hex
    // case.
    switch (b) {
    case STX:
        return "<STX>";
    case ETX:
        return "<ETX>";
    case ENQ:
        return "<ENQ>";
    case ACK:
        return "<ACK>";
    case NAK:
        return "<NAK>";
    default:
        return nullptr;
    }
}

std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

} // namespace

std::string WireText(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (std::uint8_t b : bytes) {
        if (const char* name = ControlName(b)) {
            text += name;
        } else if (b >= 0x20 && b < 0x7F && b != '<') {
            text += static_cast<char>(b);
        } else {
            text += '<';
            AppendHex(text, b);
            text += '>';
        }
    }
    return text;
}

std::string WireText(std::string_view bytes) {
    return WireText(AsBytes(bytes));
}

std::string WireHex(std::span<const std::uint8_t> bytes) {
    std::string hex;
    for (std::uint8_t b : bytes) {
        // The blank goes before every pair but the first, so there is no trailing space and empty
        // input gives an empty string.
        if (!hex.empty())
            hex += ' ';
        AppendHex(hex, b);
    }
    return hex;
}

std::string WireHex(std::string_view bytes) {
    return WireHex(AsBytes(bytes));
}

} // namespace zr
