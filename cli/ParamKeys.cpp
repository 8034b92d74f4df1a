/*
 * Turns command-line text into parameter rows and values. ParseParamRef takes a decimal row number
 * or a key, and ParseNumber reads a decimal or 0x value with an optional leading minus.
 * ParseAssignment splits KEY=VALUE, resolves the row, then tries the row's labels before reading a
 * number, and range-checks only numbers. Every rejection throws a UsageError with the reason.
 */
#include "ParamKeys.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "CameraParams.h"
#include "CliError.h"
#include "ParamTable.h"

namespace zrctl {
namespace {

// Whole-text integer in the given base; false on any leftover character.
bool ParseInt(std::string_view text, int base, long long& out) {
    // An empty text fails here. A non-empty one must be consumed to its last character, so "12a"
    // fails even though from_chars reads the 12.
    if (text.empty())
        return false;
    // from_chars skips no whitespace and takes no "0x" prefix, so base 16 expects bare hex digits.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
    return ec == std::errc() && end == text.data() + text.size();
}

// A value as typed: decimal, or hexadecimal with 0x; nothing, with the
// reason in why, for anything else.
std::optional<int> ParseNumber(std::string_view text, std::string& why) {
    // The sign is taken off by hand so that it may precede the 0x prefix: "-0x10" gives digits
    // "10" in base 16, which is 16 and then -16.
    bool negative = !text.empty() && text.front() == '-';
    std::string_view digits = negative ? text.substr(1) : text;
    int base = 10;
    // Needing more than two characters leaves a bare "0x" in base 10, where it fails as a bad
    // number.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    long long number = 0;
    // from_chars takes no sign of its own here, so "--1" and "0x-1" stay errors.
    if (digits.empty() || digits.front() == '-' || digits.front() == '+' ||
        !ParseInt(digits, base, number)) {
        why = "bad number \"" + std::string(text) + "\"";
        return std::nullopt;
    }
    if (negative)
        number = -number;
    // The check follows the negation, so "-0x80000000" yields INT32_MIN and passes, while
    // "0x80000000" is out of range.
    if (number < INT32_MIN || number > INT32_MAX) {
        why = "bad number \"" + std::string(text) + "\" (out of range)";
        return std::nullopt;
    }
    return static_cast<int>(number);
}

} // namespace

int ParseParamRef(std::string_view text) {
    long long number = 0;
    // Decimal digits are tried before keys, so all-digit text is always taken as a row number.
    // "-1" parses and then fails the range check.
    if (ParseInt(text, 10, number)) {
        if (number < 0 || number >= PARAM_COUNT)
            throw UsageError("no parameter " + std::string(text) + " (rows are 0 to " +
                             std::to_string(PARAM_COUNT - 1) + ")");
        return static_cast<int>(number);
    }
    if (std::optional<int> index = zr::FindParamKey(text))
        return *index;
    throw UsageError("unknown key \"" + std::string(text) + "\" (see zrctl params)");
}

int ParseParamValue(std::string_view text) {
    std::string why;
    std::optional<int> number = ParseNumber(text, why);
    if (!number)
        throw UsageError(why);
    return *number;
}

ParamAssignment ParseAssignment(std::string_view text) {
    // The split is at the first '=', so any later '=' stays part of the value text.
    auto eq = text.find('=');
    if (eq == std::string_view::npos)
        throw UsageError("expected KEY=VALUE, got \"" + std::string(text) + "\"");
    ParamAssignment a;
    a.index = ParseParamRef(text.substr(0, eq));
    if (a.index == PI_RESERVED)
        throw UsageError("reserved is not a camera setting and cannot be set");
    std::string_view valueText = text.substr(eq + 1);
    // A label match wins over number parsing and skips the range check below.
    if (std::optional<int> labelled = zr::ValueOfLabel(a.index, valueText)) {
        a.value = *labelled;
        return a;
    }
    std::string why;
    std::optional<int> number = ParseNumber(valueText, why);
    // On a row that has labels, text that is neither a label nor a number gets the unknown-label
    // message instead of "bad number".
    if (!number && !zr::DescriptorOf(a.index).labels.empty())
        throw UsageError(zr::UnknownLabelText(a.index, valueText));
    if (!number)
        throw UsageError(ParamKey(a.index) + ": " + why);
    a.value = *number;
    // Only typed numbers reach this bound. With min 0 and max 255, for example, a value of 300 is
    // rejected with "is outside 0..255".
    int min = CCameraParams::GetMin(a.index, true);
    int max = CCameraParams::GetMax(a.index, true);
    if (a.value < min || a.value > max)
        throw UsageError(ParamKey(a.index) + ": " + std::to_string(a.value) + " is outside " +
                         std::to_string(min) + ".." + std::to_string(max));
    return a;
}

} // namespace zrctl
