// The receive path of the camera link (CCommPort::Read, WaitAck, Transact,
// CheckReply, ReadCommand) over a serial line and a clock that the input
// plays: which bytes the camera sends and when, time-outs, line errors,
// failed and short writes, and the device going away.
//
// The input is read front to back; once it is used up the line stays quiet
// and every write goes out.
//
//   byte 0       line rate: odd 115200 baud, even 9600
//   then up to 8 operations, each an operation byte (modulo 5) and its
//   arguments:
//     0 Read       count byte (1 + b % 26)
//     1 WaitAck
//     2 Transact   length byte (b % 31) and that many text characters
//     3 CheckReply length byte (b % 13) and that many bytes
//     4 ReadCommand mode, fixed, area, address bytes and a range byte
//   interleaved with the line's events, taken as the port calls the line:
//     a read:  event byte e (modulo 8)
//              0-4: length byte L (at most the count) and L bytes: the bytes
//                   that came before the deadline; fewer than asked is a
//                   time-out
//              5:   two bytes of line errors (CE_* bits, low byte first),
//                   then as 0-4, but short
//              6:   the device has gone
//              7:   nothing came
//     a write: event byte e (modulo 8)
//              0-4: all bytes went out; 5: a short write (count byte);
//              6:   the platform write failed (two bytes of CE_* bits);
//              7:   the device has gone
//
// Properties: no crash, no undefined behaviour, no hang; results and the
// stored status keep to their conventions; a reply is handed back only when
// the camera sent a valid one; every exchange ends within its time-outs.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <utility>

#include "CameraComm.h"
#include "FuzzCheck.h"
#include "Line.h"

namespace {

using namespace std::chrono_literals;

class InputReader {
public:
    explicit InputReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
    bool Empty() const { return m_pos >= m_bytes.size(); }
    uint8_t Byte() { return Empty() ? 0 : m_bytes[m_pos++]; }
    uint16_t Word() {
        uint16_t low = Byte();
        return static_cast<uint16_t>(low | (Byte() << 8));
    }

private:
    std::span<const uint8_t> m_bytes;
    std::size_t m_pos = 0;
};

// The serial line and the clock, as the input has them.
class FuzzLine : public zr::ILine, public zr::IClock {
public:
    explicit FuzzLine(InputReader& in) : m_in(in) {}

    zr::Clock::time_point Now() const override { return m_now; }
    bool IsOpen() const override { return true; }

    zr::SerialIoResult Write(const uint8_t*, std::size_t count,
                             zr::Clock::time_point deadline) override {
        zr::SerialIoResult r;
        r.count = count;
        if (m_in.Empty())
            return r;
        switch (m_in.Byte() % 8) {
        case 5:
            r.count = count > 0 ? m_in.Byte() % count : 0;
            Until(deadline);
            break;
        case 6:
            r.count = 0;
            r.failed = true;
            r.errors = m_in.Word();
            break;
        case 7:
            r.count = 0;
            r.deviceLost = true;
            break;
        default:
            m_now += std::chrono::microseconds(1042) * count; // 9600 baud
            break;
        }
        return r;
    }

    zr::SerialIoResult Read(uint8_t* buffer, std::size_t count,
                            zr::Clock::time_point deadline) override {
        zr::SerialIoResult r;
        if (m_in.Empty()) {
            Until(deadline);
            return r;
        }
        uint8_t event = m_in.Byte() % 8;
        if (event == 6) {
            r.deviceLost = true;
            return r;
        }
        if (event == 7) {
            Until(deadline);
            return r;
        }
        if (event == 5)
            m_errors |= m_in.Word();
        std::size_t arrived = std::min<std::size_t>(m_in.Byte(), count);
        for (std::size_t i = 0; i < arrived; ++i)
            buffer[i] = m_in.Byte();
        r.count = arrived;
        if (event == 5 && r.count == count)
            r.count = count - 1; // a byte lost to the line error
        if (r.count < count)
            Until(deadline);
        else
            m_now += std::chrono::microseconds(1042) * count;
        return r;
    }

    bool Purge(unsigned) override { return true; }
    void ResetLineErrors() override { m_errors = 0; }
    uint32_t TakeLineErrors() override { return std::exchange(m_errors, 0u); }

private:
    void Until(zr::Clock::time_point deadline) { m_now = std::max(m_now, deadline); }

    InputReader& m_in;
    zr::Clock::time_point m_now{};
    uint32_t m_errors = 0;
};

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// What a valid reply frame is, written out independently of CheckReply.
bool IsValidReply(const uint8_t* b, int n) {
    if (n != 10 || b[0] != STX || b[7] != ETX)
        return false;
    if (!IsHex(static_cast<char>(b[8])) || !IsHex(static_cast<char>(b[9])))
        return false;
    unsigned sum = 0;
    for (int i = 0; i < 8; ++i)
        sum += b[i];
    return ((sum & 0xFF) ^ 0xFF) ==
           static_cast<unsigned>(std::stoi(std::string(b + 8, b + 10), nullptr, 16));
}

// The longest an exchange may take by its time-outs: four sends, each of
// four handshakes, four frames and four replies, and the waits for a quiet
// line; with room to spare.
constexpr auto kLongestTransact = 15min;

void CheckStatus(const CCameraComm& comm, int result) {
    FUZZ_CHECK(comm.GetStatus() >= 0 && comm.GetStatus() <= 27, "status code in range");
    if (result < 0)
        FUZZ_CHECK(result == -comm.GetStatus(), "a failure returns minus the stored code");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    InputReader in(std::span(data, size));
    FuzzLine line(in);
    CCameraComm comm;
    comm.AttachLine(&line);
    comm.SetClock(&line);
    comm.m_nBaudRate = in.Byte() % 2 ? 115200 : 9600;

    for (int op = 0; op < 8 && !in.Empty(); ++op) {
        auto start = line.Now();
        switch (in.Byte() % 5) {
        case 0: {
            int count = 1 + in.Byte() % 26;
            uint8_t buffer[26];
            int r = comm.Read(buffer, count, 1000);
            FUZZ_CHECK(r == count || r < 0, "a read returns all bytes or fails");
            CheckStatus(comm, r);
            break;
        }
        case 1: {
            int r = comm.WaitAck(1000);
            FUZZ_CHECK(r <= 0, "WaitAck returns 0 or fails");
            CheckStatus(comm, r);
            break;
        }
        case 2: {
            std::string text;
            for (int n = in.Byte() % 31; n > 0; --n)
                text += static_cast<char>(in.Byte());
            text = text.c_str(); // up to the first NUL
            char reply[8];
            std::memset(reply, 'x', sizeof reply);
            int r = comm.Transact(text.c_str(), reply);
            FUZZ_CHECK(r == 6 || r < 0, "Transact returns 6 or fails");
            if (r == 6)
                FUZZ_CHECK(reply[6] == '\0' && reply[7] == 'x', "six characters and a NUL");
            if (text.size() > 22)
                FUZZ_CHECK(r == -26, "a text of 23 or more characters is refused");
            CheckStatus(comm, r);
            FUZZ_CHECK(line.Now() - start <= kLongestTransact,
                       "Transact ends within its time-outs");
            break;
        }
        case 3: {
            uint8_t bytes[12];
            int n = in.Byte() % 13;
            for (int i = 0; i < n; ++i)
                bytes[i] = in.Byte();
            int r = comm.CheckReply(bytes, n);
            FUZZ_CHECK((r == 0) == IsValidReply(bytes, n), "CheckReply knows a valid reply");
            CheckStatus(comm, r);
            break;
        }
        default: {
            static constexpr int kRanges[][2] = {{0, 255}, {0, 65535}, {0, 0xFFFFFF}, {0, 6}};
            int mode = in.Byte(), fixed = in.Byte(), area = in.Byte() | 0x80, address = in.Byte();
            const auto& range = kRanges[in.Byte() % 4];
            int value = -1;
            int r = comm.ReadCommand(mode, fixed, area, address, range[0], range[1], value);
            FUZZ_CHECK(r == 0 || (r < 0 && value == 0), "a failed read leaves 0");
            FUZZ_CHECK(value >= 0 && value <= 0xFFFFFF, "three data bytes at most");
            CheckStatus(comm, r);
            FUZZ_CHECK(line.Now() - start <= kLongestTransact,
                       "ReadCommand ends within its time-outs");
            break;
        }
        }
    }
    return 0;
}
