// The simulated camera answering on a pseudo-terminal inside the test
// process: the program under test opens the slave side like a serial port.
// The test sees the command texts of the frames the camera accepted, can set
// the camera's registers, and can make the camera refuse every exchange.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "CameraModel.h"
#include "ProtocolEngine.h"

namespace guitest {

class PtyCamera {
public:
    PtyCamera() : m_engine(m_model) {
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            throw std::runtime_error("pseudo-terminal");
        char name[128];
        if (ptsname_r(m_master, name, sizeof name) != 0)
            throw std::runtime_error("ptsname");
        m_path = name;
        // Held open so the master never sees a hang-up while the program reopens the port.
        m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios tio{};
        if (m_slave < 0 || tcgetattr(m_slave, &tio) != 0)
            throw std::runtime_error("slave");
        cfmakeraw(&tio);
        tcsetattr(m_slave, TCSANOW, &tio);
        m_stop = eventfd(0, EFD_CLOEXEC);
        m_engine.SetLogger([this](zrsim::Direction dir, const std::string& line) { OnLog(dir, line); });
        m_thread = std::thread([this] { Serve(); });
    }

    ~PtyCamera() {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(m_stop, &one, sizeof one);
        m_thread.join();
        ::close(m_stop);
        ::close(m_slave);
        ::close(m_master);
    }

    PtyCamera(const PtyCamera&) = delete;
    PtyCamera& operator=(const PtyCamera&) = delete;

    const std::string& DevicePath() const { return m_path; }

    // Command texts of the frames the camera accepted since the last Clear().
    std::vector<std::string> Commands() {
        std::lock_guard lock(m_mutex);
        return m_commands;
    }
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_commands.clear();
    }

    // While set, every ENQ is answered with NAK: each exchange fails at once.
    void SetRefusing(bool refusing) { m_refusing = refusing; }

    // Writes a register as the host would (mode, fixed byte, area, address, d1 d2 d3).
    void SetRegister(uint8_t area, uint8_t address, zrsim::RegBytes bytes) {
        std::lock_guard lock(m_mutex);
        m_model.Execute({0x01, 0xFF, area, address, bytes[0], bytes[1], bytes[2]});
    }

private:
    void OnLog(zrsim::Direction dir, const std::string& line) {
        // Runs under m_mutex (inside Feed).
        const std::string stx = "<STX>", etx = "<ETX>";
        if (dir != zrsim::Direction::HostToCamera || line.rfind(stx, 0) != 0 || line.find(" (") != std::string::npos)
            return;
        const std::size_t end = line.find(etx);
        if (end != std::string::npos)
            m_commands.push_back(line.substr(stx.size(), end - stx.size()));
    }

    std::vector<uint8_t> Answer(uint8_t byte) {
        std::lock_guard lock(m_mutex);
        if (m_refusing && byte == zrsim::ENQ) {
            m_engine.Reset();
            return {zrsim::NAK};
        }
        return m_engine.Feed(byte);
    }

    void Serve() {
        uint8_t buffer[256];
        for (;;) {
            pollfd fds[2] = {{m_master, POLLIN, 0}, {m_stop, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0)
                continue;
            if (fds[1].revents)
                return;
            if (!(fds[0].revents & POLLIN))
                continue;
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            for (ssize_t i = 0; i < n; ++i) {
                const std::vector<uint8_t> answer = Answer(buffer[i]);
                for (std::size_t done = 0; done < answer.size();) {
                    const ssize_t w = ::write(m_master, answer.data() + done, answer.size() - done);
                    if (w > 0)
                        done += static_cast<std::size_t>(w);
                    else
                        ::poll(fds, 0, 1);
                }
            }
        }
    }

    std::mutex m_mutex;
    zrsim::CameraModel m_model;
    zrsim::ProtocolEngine m_engine;
    std::vector<std::string> m_commands;
    std::atomic<bool> m_refusing{false};
    std::string m_path;
    int m_master = -1;
    int m_slave = -1;
    int m_stop = -1;
    std::thread m_thread;
};

}  // namespace guitest
