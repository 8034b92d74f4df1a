#include "WireLogLines.h"

#include <QDateTime>

#include "CameraComm.h"

namespace zr::tools {
namespace {
// Wide enough for the longest command frame (26 bytes), so the text column
// of ordinary traffic lines up.
constexpr int kHexColumnWidth = 26 * 3 - 1;
}  // namespace

bool WireLogLines::StartsNewLine(zr::WireDirection direction, uint8_t byte, Clock::time_point when) const {
    auto isSingleByteUnit = [](uint8_t b) { return b == ENQ || b == ACK || b == NAK; };
    return !m_open || direction != m_direction || when - m_lastByte > kPauseBetweenLines ||
           m_bytes.size() >= kMaxBytesPerLine || byte == STX || isSingleByteUnit(byte) ||
           isSingleByteUnit(static_cast<uint8_t>(m_bytes.back()));
}

void WireLogLines::Start(zr::WireDirection direction, Clock::time_point when) {
    m_open = true;
    m_direction = direction;
    m_first = when;
    m_bytes.clear();
}

QString WireLogLines::Format() const {
    const QString direction = m_direction == zr::WireDirection::ToCamera ? QStringLiteral("PC>CAM")
                                                                         : QStringLiteral("CAM>PC");
    return QStringLiteral("%1  %2  %3  %4")
        .arg(FormatTime(m_first), direction, HexOf(m_bytes).leftJustified(kHexColumnWidth), TextOf(m_bytes));
}

QString WireLogLines::FormatTime(Clock::time_point when) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm:ss.zzz"));
}

QString WireLogLines::HexOf(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ').toUpper()); }

QString WireLogLines::TextOf(const QByteArray& bytes) {
    QString text;
    for (char c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        switch (b) {
        case STX: text += QStringLiteral("<STX>"); break;
        case ETX: text += QStringLiteral("<ETX>"); break;
        case ENQ: text += QStringLiteral("<ENQ>"); break;
        case ACK: text += QStringLiteral("<ACK>"); break;
        case NAK: text += QStringLiteral("<NAK>"); break;
        default:
            // '<' is written as a code too, so a name in the text is always a byte.
            if (b >= 0x20 && b < 0x7F && b != '<')
                text += QLatin1Char(c);
            else
                text += QStringLiteral("<%1>").arg(b, 2, 16, QLatin1Char('0')).toUpper();
        }
    }
    return text;
}

}  // namespace zr::tools
