/*
 * Steps, checks and packs serial numbers held as single bytes, and runs the write sequence: enable
 * code, check, four register writes, then the log. Each failure returns at once with its own
 * result.
 */
#include "SerialNumber.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "ParamTable.h"

namespace zr {
namespace {

constexpr long kSevenDigitMax = 9999999;
constexpr long kRunningMax = 99999; // the last five of an eight-character number

// The number at the start of a text, as strtol reads it (0 when there is none).
long LeadingNumber(const std::string& text) {
    // strtol skips leading blanks and stops at the first non-digit: "12A" reads 12, and "" or
    // "ABC" reads 0.
    return std::strtol(text.c_str(), nullptr, 10);
}

// n + 1 or n - 1; -1 when it leaves 0..max.
long Step(long n, long max, bool up) {
    // For example, with max 99999 and n 200000, the clamp gives 100001, the step up gives 100002,
    // and the result is -1.
    n = std::clamp(n, -2L, max + 2); // keeps the step clear of overflow, same result
    n += up ? 1 : -1;
    return (n < 0 || n > max) ? -1 : n;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string Format(const char* format, long n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}

} // namespace

std::string StepSerialNumber(const std::string& text, int serialDigits, bool up) {
    if (serialDigits != kEightDigits) {
        long n = Step(LeadingNumber(text), kSevenDigitMax, up);
        // An out-of-range step (-1) becomes 0, so 9999999 up and 0000000 down both give "0000000".
        return Format("%07ld", std::max(n, 0L));
    }
    std::string prefix = text.substr(0, 3);
    // "12X00042" up gives the prefix "12X" plus "00043".
    std::string last = text.size() > 5 ? text.substr(text.size() - 5) : text;
    long n = Step(LeadingNumber(last), kRunningMax, up);
    return prefix + Format("%05ld", std::max(n, 0L));
}

SerialCheck CheckSerialNumber(const std::string& text, int serialDigits) {
    bool eight = serialDigits == kEightDigits;
    if (text.size() != (eight ? 8u : 7u))
        return SerialCheck::WrongLength;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // The series letter is accepted only at index 2 of an eight-character number: "12X34567"
        // passes, and "1X234567" is NotDecimal.
        bool series = eight && i == 2 && (c == 'X' || c == 'Y' || c == 'Z');
        if (!IsDigit(c) && !series)
            return SerialCheck::NotDecimal;
    }
    return SerialCheck::Ok;
}

std::array<int, 4> SerialRegisterValues(const std::string& text) {
    // Characters past the eighth are dropped. For example, "12" gives 49 + 256 * 50 = 12849 in the
    // first register.
    std::array<unsigned char, 8> bytes{};
    std::copy_n(text.begin(), std::min(text.size(), bytes.size()), bytes.begin());
    std::array<int, 4> values{};
    for (int k = 0; k < 4; ++k)
        values[k] = bytes[2 * k] + 256 * bytes[2 * k + 1];
    return values;
}

SerialWriteResult WriteSerialNumber(const SerialWriteSteps& steps, int serialDigits) {
    if (steps.sendParam(PI_INFO_ENABLE, SERVICE_ENABLE_CODE) < 0) {
        steps.showMessage(
            {"This camera is not written the Serial Number.\nPlease tell design engineer.",
             "ZR-V300DLC", MessageIcon::None});
        return SerialWriteResult::EnableRefused;
    }
    std::string text = steps.takeText();
    switch (CheckSerialNumber(text, serialDigits)) {
    case SerialCheck::WrongLength:
        steps.showMessage({"Serial number cannot be written.\nPlease input the number of " +
                               std::to_string(serialDigits == kEightDigits ? 8 : 7) + " digits. ",
                           "", MessageIcon::Exclamation});
        return SerialWriteResult::WrongLength;
    case SerialCheck::NotDecimal:
        steps.showMessage({"Serial number cannot be written.\nPlease input the decimal number. ",
                           "", MessageIcon::Exclamation});
        return SerialWriteResult::NotDecimal;
    case SerialCheck::Ok:
        break;
    }
    std::array<int, 4> values = SerialRegisterValues(text);
    // A failure part-way leaves the earlier registers written and skips the log.
    for (int k = 0; k < 4; ++k)
        if (steps.sendParam(PI_SERIAL_FIRST + k, values[k]) < 0)
            return SerialWriteResult::WriteFailed;
    steps.appendLog();
    return SerialWriteResult::Written;
}

} // namespace zr
