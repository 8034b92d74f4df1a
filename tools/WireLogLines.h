#pragma once

#include <chrono>
#include <string>

#include "CommPort.h"

namespace zr::tools {

// Turns the bytes seen on the wire into the lines of the communication log,
// one line per protocol unit: a control byte (ENQ, ACK, NAK) alone, a frame
// from its STX on, even when it was read in pieces. A change of direction, a
// pause or a full line also starts a new line, so noise and stray bytes
// stay readable.
//
// Line: time of the line's first byte, direction, hex bytes, then the
// line's text (zr::WireText), e.g.
//   09:03:12.345  PC>CAM  02 30 31 ... 03 31 43   <STX>01FF8117000000<ETX>1C
class WireLogLines {
public:
    using Clock = std::chrono::system_clock;
    static constexpr std::chrono::milliseconds kPauseBetweenLines{50};
    static constexpr int kMaxBytesPerLine = 32;

    enum class Change { NewLine, LastLineGrew };

    // Adds the bytes of one read or write. `onLine(change, text)` is called
    // once for every line they start or extend, in order, with the line's
    // whole text.
    template <typename OnLine>
    void Add(zr::WireDirection direction, const uint8_t* bytes, std::size_t count,
             Clock::time_point when, OnLine&& onLine) {
        bool touched = false;
        bool started = false;
        for (std::size_t i = 0; i < count; ++i) {
            if (StartsNewLine(direction, bytes[i], when)) {
                if (touched)
                    onLine(started ? Change::NewLine : Change::LastLineGrew, Format());
                Start(direction, when);
                started = true;
            }
            m_bytes.push_back(static_cast<char>(bytes[i]));
            m_lastByte = when;
            touched = true;
        }
        if (touched)
            onLine(started ? Change::NewLine : Change::LastLineGrew, Format());
    }

    // The next bytes start a new line.
    void Reset() { m_open = false; }

    // Local time, "HH:MM:SS.mmm".
    static std::string FormatTime(Clock::time_point when);

    // The line of the longest frame the program sends (26 bytes): the width
    // the log window needs to show every line whole.
    static std::string LongestFrameLine();

private:
    bool StartsNewLine(zr::WireDirection direction, uint8_t byte, Clock::time_point when) const;
    void Start(zr::WireDirection direction, Clock::time_point when);
    std::string Format() const;

    bool m_open = false;
    zr::WireDirection m_direction = zr::WireDirection::ToCamera;
    Clock::time_point m_first;
    Clock::time_point m_lastByte;
    std::string m_bytes;
};

} // namespace zr::tools
