#include "WireTrace.h"

#include <ctime>

#include "CameraComm.h"

namespace zrctl {

std::string PrintableBytes(const uint8_t* bytes, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        uint8_t b = bytes[i];
        switch (b) {
        case STX:
            text += "<STX>";
            break;
        case ETX:
            text += "<ETX>";
            break;
        case ENQ:
            text += "<ENQ>";
            break;
        case ACK:
            text += "<ACK>";
            break;
        case NAK:
            text += "<NAK>";
            break;
        default:
            if (b >= 0x20 && b < 0x7F && b != '<') {
                text += static_cast<char>(b);
            } else {
                char hex[8];
                std::snprintf(hex, sizeof hex, "<%02X>", b);
                text += hex;
            }
        }
    }
    return text;
}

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
    std::string line = head;
    for (std::size_t i = 0; i < count; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", bytes[i]);
        line += hex;
    }
    line += "  ";
    line += PrintableBytes(bytes, count);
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
