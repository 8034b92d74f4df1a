// A scripted serial peer on a pseudo-terminal, for tests that drive the real
// RS-232C path of the camera link.
//
// PtyPair opens a pseudo-terminal in raw mode (no echo, no signals, no flow
// control; sim/PtyPair.h) and keeps one descriptor of its slave side open, so
// the master never sees a hang-up while the program under test closes and
// reopens the slave. Point the program at SlavePath() (CCommPort::OpenDevice, or
// CCommPort::SetPortDevice(n, path) and COM n).
//
// PtyPeer runs on its own thread: it reads the master, records every byte
// the host wrote, and hands each byte to a handler whose answer is written
// back at once. ScriptHandler turns host bytes into protocol events (ENQ,
// ACK, NAK, a whole frame, any other byte), so a script reads like the
// protocol: "on ENQ answer ACK, on a frame answer ACK and a reply".
//
//   zrtest::PtyPeer peer(zrtest::ScriptHandler([](const zrtest::HostEvent& e) {
//       return e.kind == zrtest::HostEvent::Kind::Enq ? zrtest::Bytes{zrtest::kACK} :
//       zrtest::Bytes{};
//   }));
//   camera.OpenDevice(peer.Path(), 9600, 8, 0, 0);
//   ...
//   peer.WaitForReceived(n);                 // the peer has seen n bytes
//   EXPECT_EQ(zrtest::Printable(peer.Received()), "<ENQ>...");
#pragma once

#ifndef _WIN32
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "PtyPair.h"
#endif

#include "ReceivedBytes.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "WireText.h"

namespace zrtest {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t kSTX = 0x02;
inline constexpr std::uint8_t kETX = 0x03;
inline constexpr std::uint8_t kENQ = 0x05;
inline constexpr std::uint8_t kACK = 0x06;
inline constexpr std::uint8_t kNAK = 0x15;

// ---------------------------------------------------------------------------
// Wire helpers, written independently of the code under test.

inline Bytes ToBytes(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// One's complement of the 8-bit sum of the bytes.
inline std::uint8_t WireSum(const Bytes& bytes) {
    unsigned sum = 0;
    for (std::uint8_t b : bytes)
        sum += b;
    return static_cast<std::uint8_t>(~sum & 0xFF);
}

// STX, text, ETX and two hexadecimal checksum characters: a command frame,
// or (with six data characters) a reply frame.
inline Bytes FrameOf(std::string_view text, bool lowerCaseSum = false) {
    Bytes f;
    f.reserve(text.size() + 4);
    f.push_back(kSTX);
    for (char c : text)
        f.push_back(static_cast<std::uint8_t>(c));
    f.push_back(kETX);
    char sum[3];
    std::snprintf(sum, sizeof sum, lowerCaseSum ? "%02x" : "%02X", WireSum(f));
    f.push_back(static_cast<std::uint8_t>(sum[0]));
    f.push_back(static_cast<std::uint8_t>(sum[1]));
    return f;
}

// A reply frame whose checksum characters are well formed but wrong.
inline Bytes BadSumFrameOf(std::string_view text) {
    Bytes f = FrameOf(text);
    char sum[3];
    std::snprintf(sum, sizeof sum, "%02X",
                  static_cast<std::uint8_t>(WireSum(Bytes(f.begin(), f.end() - 2)) + 1));
    f[f.size() - 2] = static_cast<std::uint8_t>(sum[0]);
    f[f.size() - 1] = static_cast<std::uint8_t>(sum[1]);
    return f;
}

// The bytes as the camera link's traces show them (<STX>01FF...<ETX>1C).
inline std::string Printable(const Bytes& bytes) {
    return zr::WireText(bytes);
}

} // namespace zrtest

#ifdef _WIN32
// On Windows the peer plays the camera on one port of a null-modem pair of
// COM ports (tests/windows/peer), with the same interface less what only a
// pseudo-terminal can do (Keeper, HangUp).
#include "ComPortPeer.h"
#else
namespace zrtest {

// ---------------------------------------------------------------------------
// Pseudo-terminal pair in raw mode (sim/PtyPair.h), whose slave reads an empty
// queue as end of file (VMIN 0, VTIME 0) until the program under test sets
// its own line settings: a port that leaves VMIN alone would take that for a
// hang-up, and the tests would see it.

class PtyPair : public zrsim::PtyPair {
public:
    PtyPair() {
        termios tio{};
        ::tcgetattr(Keeper(), &tio);
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        ::tcsetattr(Keeper(), TCSANOW, &tio);
    }
};

// ---------------------------------------------------------------------------
// The peer thread.

class PtyPeer {
public:
    // Called on the peer thread with each byte the host wrote; the answer is
    // written to the host at once.
    using Handler = std::function<Bytes(std::uint8_t byte)>;
    // Called on the peer thread whenever about 10 ms pass without a byte.
    using IdleHandler = std::function<Bytes()>;

    explicit PtyPeer(Handler handler, IdleHandler idle = {})
        : m_handler(std::move(handler)), m_idle(std::move(idle)), m_thread([this] { Run(); }) {}

    ~PtyPeer() { Stop(); }
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    const std::string& Path() const { return m_pty.SlavePath(); }
    int Keeper() const { return m_pty.Keeper(); }

    // Every byte the host wrote so far, in order.
    Bytes Received() const { return m_received.All(); }
    std::size_t ReceivedCount() const { return m_received.Count(); }
    // Waits until the peer has seen at least n bytes.
    bool WaitForReceived(std::size_t n,
                         std::chrono::milliseconds timeout = std::chrono::seconds(3)) const {
        return m_received.WaitFor(n, timeout);
    }
    // Waits until no byte has arrived for the given quiet time.
    void WaitForQuiet(std::chrono::milliseconds quiet = std::chrono::milliseconds(100)) const {
        m_received.WaitForQuiet(quiet);
    }

    // Sends bytes to the host from any thread.
    void Send(const Bytes& bytes) { WriteToMaster(bytes); }

    // Sends answers at the pace of a line at this rate (10 bit times a byte,
    // the first one byte time after the host's byte came), as a camera does.
    void PaceAt(int baud) { m_byteTime = std::chrono::nanoseconds(10'000'000'000LL / baud); }

    // Closes the master: the device goes away. From the handler it takes
    // effect after the handler returns; from another thread it waits.
    void HangUp() {
        m_hangUpRequested = true;
        if (std::this_thread::get_id() == m_thread.get_id())
            return;
        while (!m_hungUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    bool HungUp() const { return m_hungUp; }

    void Stop() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void Run() {
        while (!m_stop) {
            if (m_hangUpRequested && !m_hungUp) {
                std::lock_guard lock(m_writeMutex);
                m_pty.CloseMaster();
                m_hungUp = true;
            }
            if (m_hungUp) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            pollfd p{m_pty.Master(), POLLIN, 0};
            int r = ::poll(&p, 1, 10);
            if (r > 0 && (p.revents & POLLIN)) {
                std::uint8_t buffer[256];
                ssize_t n = ::read(m_pty.Master(), buffer, sizeof buffer);
                if (n <= 0) {
                    if (n < 0 && errno != EAGAIN && errno != EINTR)
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    continue;
                }
                m_received.Append(buffer, static_cast<std::size_t>(n));
                for (ssize_t i = 0; i < n; ++i) {
                    Bytes answer = m_handler ? m_handler(buffer[i]) : Bytes{};
                    if (!answer.empty())
                        WriteToMaster(answer);
                }
                m_received.Notify();
            } else if (r == 0) {
                if (m_idle) {
                    Bytes out = m_idle();
                    if (!out.empty())
                        WriteToMaster(out);
                }
            } else if (r > 0) {
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(5)); // hang-up or error without data
            }
        }
    }

    void WriteToMaster(const Bytes& bytes) {
        std::lock_guard lock(m_writeMutex);
        if (m_byteTime.count() > 0 && bytes.size() > 0) {
            auto due = std::chrono::steady_clock::now();
            for (std::uint8_t b : bytes) {
                due += m_byteTime;
                std::this_thread::sleep_until(due);
                WriteNow(Bytes{b});
            }
            return;
        }
        WriteNow(bytes);
    }

    void WriteNow(const Bytes& bytes) {
        std::size_t done = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (done < bytes.size() && m_pty.Master() >= 0 &&
               std::chrono::steady_clock::now() < deadline) {
            ssize_t n = ::write(m_pty.Master(), bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                pollfd p{m_pty.Master(), POLLOUT, 0};
                ::poll(&p, 1, 10);
            } else {
                return;
            }
        }
    }

    PtyPair m_pty;
    Handler m_handler;
    IdleHandler m_idle;
    ReceivedBytes m_received;
    std::mutex m_writeMutex;
    std::chrono::nanoseconds m_byteTime{0}; // set before the host writes
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_hangUpRequested{false};
    std::atomic<bool> m_hungUp{false};
    std::thread m_thread; // last: starts after everything else is built
};

} // namespace zrtest
#endif

namespace zrtest {

// ---------------------------------------------------------------------------
// Protocol events the host sends, for scripts.

struct HostEvent {
    enum class Kind { Enq, Ack, Nak, Frame, Other };
    Kind kind = Kind::Other;
    std::string text;        // Frame: the characters between STX and ETX
    bool checksumOk = false; // Frame: the two checksum characters match
    std::uint8_t byte = 0;   // Other: the byte
};

// Splits the host's byte stream into events.
class HostEventParser {
public:
    std::optional<HostEvent> Feed(std::uint8_t b) {
        if (m_inFrame) {
            m_frame.push_back(b);
            if (m_sumLeft > 0) {
                if (--m_sumLeft == 0) {
                    m_inFrame = false;
                    HostEvent e;
                    e.kind = HostEvent::Kind::Frame;
                    e.text.assign(m_frame.begin() + 1, m_frame.end() - 3);
                    Bytes body(m_frame.begin(), m_frame.end() - 2);
                    char sum[3];
                    std::snprintf(sum, sizeof sum, "%02X", WireSum(body));
                    e.checksumOk = m_frame[m_frame.size() - 2] == sum[0] &&
                                   m_frame[m_frame.size() - 1] == sum[1];
                    return e;
                }
            } else if (b == kETX) {
                m_sumLeft = 2;
            }
            return std::nullopt;
        }
        HostEvent e;
        switch (b) {
        case kENQ:
            e.kind = HostEvent::Kind::Enq;
            return e;
        case kACK:
            e.kind = HostEvent::Kind::Ack;
            return e;
        case kNAK:
            e.kind = HostEvent::Kind::Nak;
            return e;
        case kSTX:
            m_inFrame = true;
            m_sumLeft = 0;
            m_frame.assign(1, b);
            return std::nullopt;
        default:
            e.kind = HostEvent::Kind::Other;
            e.byte = b;
            return e;
        }
    }

private:
    bool m_inFrame = false;
    int m_sumLeft = 0;
    Bytes m_frame;
};

// A byte handler that answers protocol events through a script.
using Script = std::function<Bytes(const HostEvent&)>;

inline PtyPeer::Handler ScriptHandler(Script script) {
    auto parser = std::make_shared<HostEventParser>();
    return [parser, script = std::move(script)](std::uint8_t b) -> Bytes {
        std::optional<HostEvent> e = parser->Feed(b);
        return e ? script(*e) : Bytes{};
    };
}

// The commonest script: ACK every ENQ and every good frame; reads (area
// code with bit 7 set) are answered with the reply that `reply` gives for
// the command text (six data characters).
inline Script AckAll(std::function<std::string(const std::string& text)> reply = {}) {
    return [reply = std::move(reply)](const HostEvent& e) -> Bytes {
        if (e.kind == HostEvent::Kind::Enq)
            return {kACK};
        if (e.kind != HostEvent::Kind::Frame || !e.checksumOk)
            return {};
        Bytes out{kACK};
        if (reply && e.text.size() == 14 && (std::stoi(e.text.substr(4, 2), nullptr, 16) & 0x80)) {
            Bytes r = FrameOf(reply(e.text));
            out.insert(out.end(), r.begin(), r.end());
        }
        return out;
    };
}

// Elapsed wall time since construction.
class Stopwatch {
public:
    double Seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    }
    long long Ms() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - m_start)
            .count();
    }

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

} // namespace zrtest
