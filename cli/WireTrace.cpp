/*
 * Formats each wire transfer as a text line and writes it to a stdio stream through an observer.
 * FormatTraceLine puts the local time before FormatTraceTransfer's text, and the observer writes
 * one such line per transfer.
 */
#include "WireTrace.h"

#include <ctime>

#include "WireText.h"
#include "platform/LocalTime.h"

namespace zrctl {

std::string FormatTraceTransfer(zr::WireDirection direction, const uint8_t* bytes,
                                std::size_t count) {
    const std::span<const uint8_t> wire(bytes, count);
    std::string line = direction == zr::WireDirection::ToCamera ? "TX " : "RX ";
    // An empty transfer has no hex part, leaving only the direction and then the text after two
    // spaces.
    if (count > 0) {
        line += ' ';
        line += zr::WireHex(wire);
    }
    line += "  ";
    line += zr::WireText(wire);
    return line;
}

std::string FormatTraceLine(zr::WireDirection direction, const uint8_t* bytes, std::size_t count,
                            std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    std::time_t seconds = system_clock::to_time_t(when);
    // This keeps only the microseconds within the second, printed zero-padded to six digits: a
    // time 42 microseconds past 12:00:01 prints as "12:00:01.000042 ".
    auto micros = duration_cast<microseconds>(when.time_since_epoch()).count() % 1000000;
    const std::tm local = zr::platform::LocalTime(seconds);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%H:%M:%S", &local);
    char head[48];
    std::snprintf(head, sizeof head, "%s.%06lld ", stamp, static_cast<long long>(micros));
    return head + FormatTraceTransfer(direction, bytes, count);
}

zr::WireObserver MakeTraceObserver(std::FILE* stream) {
    return [stream](zr::WireDirection direction, const uint8_t* bytes, std::size_t count,
                    std::chrono::system_clock::time_point when) {
        std::string line = FormatTraceLine(direction, bytes, count, when);
        line += '\n';
        // Each line is flushed as soon as it is written, so the trace is complete up to the last
        // transfer if the program stops.
        std::fputs(line.c_str(), stream);
        std::fflush(stream);
    };
}

} // namespace zrctl
