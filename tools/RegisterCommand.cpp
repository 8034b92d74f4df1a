#include "RegisterCommand.h"

#include <array>

namespace zr::tools {
namespace {

constexpr std::array<RegisterAreaInfo, 4> kAreas{{
    {"01", "81", 4, "00", 0x7E, "0000"},    // Common: 0x7F is not pre-filled
    {"03", "83", 2, "0000", 0xFF, "00"},    // TG: 8-bit registers
    {"04", "84", 4, "00", 0xFF, "0000"},    // CMOS
    {"10", "90", 4, "00", 0x7F, "0000"},    // INFO
}};

bool IsHexDigits(const QString& text, qsizetype count) {
    if (text.size() != count)
        return false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool hex = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
        if (!hex)
            return false;
    }
    return true;
}

}  // namespace

const RegisterAreaInfo& AreaInfo(RegisterArea area) { return kAreas[static_cast<std::size_t>(area)]; }

const char* ModePrefix(RegisterMode mode) { return mode == RegisterMode::Fpga ? "00FF" : "01FF"; }

bool IsValidAddressText(const QString& text) { return IsHexDigits(text, 2); }

bool IsValidDataText(RegisterArea area, const QString& text) { return IsHexDigits(text, AreaInfo(area).dataDigits); }

QByteArray BuildWriteText(RegisterMode mode, RegisterArea area, const QString& address, const QString& data) {
    return QByteArray(ModePrefix(mode)) + AreaInfo(area).writeCode + address.toLatin1() + data.toLatin1() +
           AreaInfo(area).writePad;
}

QByteArray BuildReadText(RegisterMode mode, RegisterArea area, const QString& address) {
    return QByteArray(ModePrefix(mode)) + AreaInfo(area).readCode + address.toLatin1() + "000000";
}

}  // namespace zr::tools
