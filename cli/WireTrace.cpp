#include "WireTrace.h"

#include <ctime>

#include "WireText.h"

namespace zrctl {

std::string FormatTraceLine(zr::WireDirection direction, const uint8_t* bytes, std::size_t count,
                            std::chrono::system_clock::time_point when) {
    using namespace std::chrono;
    std::time_t seconds = system_clock::to_time_t(when);
    auto micros = duration_cast<microseconds>(when.time_since_epoch()).count() % 1000000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%H:%M:%S", &local);
    char head[48];
    std::snprintf(head, sizeof head, "%s.%06lld %s ", stamp, static_cast<long long>(micros),
                  direction == zr::WireDirection::ToCamera ? "TX" : "RX");
    const std::span<const uint8_t> wire(bytes, count);
    std::string line = head;
    if (count > 0) {
        line += ' ';
        line += zr::WireHex(wire);
    }
    line += "  ";
    line += zr::WireText(wire);
    return line;
}

zr::WireObserver MakeTraceObserver(std::vector<std::FILE*> streams) {
    return [streams](zr::WireDirection direction, const uint8_t* bytes, std::size_t count,
                     std::chrono::system_clock::time_point when) {
        std::string line = FormatTraceLine(direction, bytes, count, when);
        line += '\n';
        for (std::FILE* stream : streams) {
            std::fputs(line.c_str(), stream);
            std::fflush(stream);
        }
    };
}

} // namespace zrctl
