// The scripted serial peer of the core tests on Windows. The camera side is
// one port of a null-modem pair of Wine COM ports (tests/windows/null-modem.py
// joins them); the code under test opens the other, Path(). Same interface as
// the pseudo-terminal peer on Linux, less what only a pseudo-terminal can do
// (its slave descriptor, hanging up).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ComPort.h"
#include "ReceivedBytes.h"

namespace zrtest {

class PtyPeer {
public:
    using Bytes = std::vector<std::uint8_t>;
    // Called on the peer thread with each byte the host wrote; the answer is
    // written to the host at once.
    using Handler = std::function<Bytes(std::uint8_t byte)>;
    // Called on the peer thread whenever about 10 ms pass without a byte.
    using IdleHandler = std::function<Bytes()>;

    explicit PtyPeer(Handler handler, IdleHandler idle = {})
        : m_pair(NullModemPair::FromEnvironment()), m_hostDevice(ComDevice(m_pair.hostPort)),
          m_port(Prepare(m_hostDevice, ComDevice(m_pair.peerPort)), std::chrono::milliseconds(10),
                 std::chrono::seconds(2)),
          m_handler(std::move(handler)), m_idle(std::move(idle)), m_thread([this] { Run(); }) {}

    ~PtyPeer() { Stop(); }
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    const std::string& Path() const { return m_hostDevice; }

    Bytes Received() const { return m_received.All(); }
    std::size_t ReceivedCount() const { return m_received.Count(); }
    bool WaitForReceived(std::size_t n,
                         std::chrono::milliseconds timeout = std::chrono::seconds(3)) const {
        return m_received.WaitFor(n, timeout);
    }
    void WaitForQuiet(std::chrono::milliseconds quiet = std::chrono::milliseconds(100)) const {
        m_received.WaitForQuiet(quiet);
    }

    void Send(const Bytes& bytes) { WriteToHost(bytes); }

    // Sends answers at the pace of a line at this rate (10 bit times a byte).
    void PaceAt(int baud) { m_byteTime = std::chrono::nanoseconds(10'000'000'000LL / baud); }

    void Stop() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    // Leftovers of an earlier test on the same cable must not reach this one.
    static std::string Prepare(const std::string& hostDevice, const std::string& peerDevice) {
        ComPort::PurgeDevice(hostDevice);
        return peerDevice;
    }

    void Run() {
        while (!m_stop) {
            std::uint8_t byte = 0;
            if (!m_port.ReadByte(byte)) {
                if (m_idle) {
                    Bytes out = m_idle();
                    if (!out.empty())
                        WriteToHost(out);
                }
                continue;
            }
            m_received.Append(&byte, 1);
            Bytes answer = m_handler ? m_handler(byte) : Bytes{};
            if (!answer.empty())
                WriteToHost(answer);
            m_received.Notify();
        }
    }

    void WriteToHost(const Bytes& bytes) {
        std::lock_guard lock(m_writeMutex);
        if (m_byteTime.count() > 0) {
            auto due = std::chrono::steady_clock::now();
            for (std::uint8_t b : bytes) {
                due += m_byteTime;
                std::this_thread::sleep_until(due);
                m_port.Write(&b, 1);
            }
            return;
        }
        m_port.Write(bytes.data(), bytes.size());
    }

    NullModemPair m_pair;
    std::string m_hostDevice;
    ComPort m_port;
    Handler m_handler;
    IdleHandler m_idle;
    ReceivedBytes m_received;
    std::mutex m_writeMutex;
    std::chrono::nanoseconds m_byteTime{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread; // last: starts after everything else is built
};

} // namespace zrtest
