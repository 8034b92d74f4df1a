/*
 * Turns the command text for send or query into what goes on the line. Unless raw, every character
 * must be a hex digit and a-f is upper-cased. The first other character is refused with a usage
 * error that gives its 1-based position.
 */
#include "CommandText.h"

#include <cstdio>

#include "CliError.h"

namespace zrctl {
namespace {

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Printable ASCII from space to '~' is shown quoted, as in 'g'; any other byte is shown as two hex
// digits, so a tab appears as 0x09.
std::string Shown(char c) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F)
        return std::string("'") + c + "'";
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", byte);
    return hex;
}

} // namespace

std::string CommandTextToSend(const std::string& text, bool raw) {
    if (raw)
        return text;
    std::string sent = text;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        char& c = sent[i];
        if (!IsHexDigit(c))
            throw UsageError("character " + std::to_string(i + 1) + " of the command text is " +
                             Shown(c) + ", not a hex digit 0-9, A-F (--raw sends any text)");
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return sent;
}

} // namespace zrctl
