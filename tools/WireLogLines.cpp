/*
 * Splits wire traffic into log lines. StartsNewLine decides for each byte whether the open line
 * ends, Start opens a fresh one, and Format renders the open line as time, direction, padded hex
 * and text. LongestFrameLine runs a made-up frame through Add to measure the widest line, and
 * FormatTime renders local time with milliseconds.
 */
#include "WireLogLines.h"

#include <cstdio>
#include <ctime>

#include "CameraComm.h"
#include "WireText.h"
#include "platform/LocalTime.h"

namespace zr::tools {
namespace {
// The longest command frame, in bytes.
constexpr std::size_t kLongestFrame = 26;
// Wide enough for the longest command frame, so the text column of ordinary
// traffic lines up.
constexpr std::size_t kHexColumnWidth = kLongestFrame * 3 - 1;
} // namespace

bool WireLogLines::StartsNewLine(zr::WireDirection direction, uint8_t byte,
                                 Clock::time_point when) const {
    auto isSingleByteUnit = [](uint8_t b) { return b == ENQ || b == ACK || b == NAK; };
    // The order of the || tests matters: back() is reached only when a line is open, and every
    // open line already holds the byte pushed right after Start.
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

std::string WireLogLines::Format() const {
    std::string hex = zr::WireHex(m_bytes);
    if (hex.size() < kHexColumnWidth)
        hex.resize(kHexColumnWidth, ' ');
    const char* direction = m_direction == zr::WireDirection::ToCamera ? "PC>CAM" : "CAM>PC";
    return FormatTime(m_first) + "  " + direction + "  " + hex + "  " + zr::WireText(m_bytes);
}

std::string WireLogLines::LongestFrameLine() {
    // STX, the longest command text, ETX and the two checksum characters.
    std::string frame(1, static_cast<char>(STX));
    // 26 - 4 = 22 'F' characters: with STX, ETX and the two checksum characters the frame is 26
    // bytes.
    frame.append(kLongestFrame - 4, 'F');
    frame += static_cast<char>(ETX);
    frame += "FF";
    WireLogLines lines;
    std::string line;
    lines.Add(zr::WireDirection::ToCamera, reinterpret_cast<const uint8_t*>(frame.data()),
              frame.size(), Clock::time_point(),
              [&line](Change, std::string text) { line = std::move(text); });
    return line;
}

std::string WireLogLines::FormatTime(Clock::time_point when) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    const std::tm t = platform::LocalTime(
        Clock::to_time_t(Clock::time_point(std::chrono::milliseconds(ms - ms % 1000))));
    char text[16];
    // The + 1000 and the second % keep the millisecond field within 0..999 for times before the
    // epoch, where % gives a negative remainder.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", t.tm_hour, t.tm_min, t.tm_sec,
                  static_cast<int>(((ms % 1000) + 1000) % 1000));
    return text;
}

} // namespace zr::tools
