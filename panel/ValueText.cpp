#include "ValueText.h"

#include <cmath>
#include <cstdint>

#include "CameraParams.h"

namespace zr {

QString FormatValueText(ValueFormat format, int nIndex, int nValue) {
    switch (format) {
    case ValueFormat::DigitalGain: {
        const double gain = std::pow(2.0, nValue / 64) * (1.0 + (nValue % 64) / 64.0);
        return QString::asprintf("x%.6f", gain);
    }
    case ValueFormat::BlackLevel:
        return QString::asprintf("%lld/1023", static_cast<long long>(nValue) - 128);
    case ValueFormat::Shutter:
        // Wider than int: a value loaded from a file may be anything.
        return QString::asprintf("%lld us", 8LL * nValue + 10);
    case ValueFormat::Plain:
        return QString::asprintf(" %d ", CCameraParams::ToCamera(nIndex, nValue));
    }
    return {};
}

}  // namespace zr
