#include "ValueText.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "CameraParams.h"

namespace zr {
namespace {
// Sized to the text: a gain loaded from a file may print hundreds of digits.
template <typename... Args> std::string Format(const char* format, Args... args) {
    const int length = std::snprintf(nullptr, 0, format, args...);
    if (length <= 0)
        return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, format, args...);
    return text;
}
} // namespace

std::string FormatValueText(ValueFormat format, int nIndex, int nValue) {
    switch (format) {
    case ValueFormat::DigitalGain: {
        const double gain = std::pow(2.0, nValue / 64) * (1.0 + (nValue % 64) / 64.0);
        return Format("x%.6f", gain);
    }
    case ValueFormat::BlackLevel:
        return Format("%lld/1023", static_cast<long long>(nValue) - 128);
    case ValueFormat::Shutter:
        // Wider than int: a value loaded from a file may be anything.
        return Format("%lld us", 8LL * nValue + 10);
    case ValueFormat::Plain:
        return Format(" %d ", CCameraParams::ToCamera(nIndex, nValue));
    }
    return {};
}

} // namespace zr
