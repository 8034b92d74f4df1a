// The simulated camera (sim/SerialCamera.h) on the far end of a null-modem
// cable between two Wine COM ports, for the window rules' tests in the
// Windows build. It stands in for sim/PtyCamera.h, the camera on a
// pseudo-terminal, with the same interface (SerialLineCamera.h picks one), so
// the rules' tests are one source on both systems: DevicePath() is the port
// the program under test opens ("\\.\COMn"), and a thread of this process
// answers on the other end (ZR_TEST_NULL_MODEM names the pair).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "ComPort.h"
#include "SerialCamera.h"

namespace zrsim {

class ComPortCamera : public SerialCamera {
public:
    explicit ComPortCamera(const Identity& identity = Identity{},
                           int factoryPolls = CameraModel::kDefaultFactoryPolls)
        : SerialCamera(identity, factoryPolls), m_pair(zrtest::NullModemPair::FromEnvironment()),
          m_device(zrtest::ComDevice(m_pair.hostPort)),
          m_port(Prepare(m_device, zrtest::ComDevice(m_pair.peerPort)),
                 std::chrono::milliseconds(10), std::chrono::seconds(2)),
          m_thread([this] { Serve(); }) {}
    ~ComPortCamera() {
        m_stop = true;
        m_thread.join();
    }
    ComPortCamera(const ComPortCamera&) = delete;
    ComPortCamera& operator=(const ComPortCamera&) = delete;

    const std::string& DevicePath() const { return m_device; }

private:
    // What an earlier test left on the cable must not reach this one.
    static std::string Prepare(const std::string& hostDevice, const std::string& peerDevice) {
        zrtest::ComPort::PurgeDevice(hostDevice);
        return peerDevice;
    }

    void Serve() {
        while (!m_stop) {
            std::uint8_t byte = 0;
            if (!m_port.ReadByte(byte))
                continue;
            const std::vector<std::uint8_t> answer = Answer(std::span(&byte, 1));
            if (!answer.empty())
                m_port.Write(answer.data(), answer.size());
        }
    }

    zrtest::NullModemPair m_pair;
    std::string m_device;
    zrtest::ComPort m_port;
    std::atomic<bool> m_stop{false};
    std::thread m_thread; // last: starts once everything else is there
};

} // namespace zrsim
