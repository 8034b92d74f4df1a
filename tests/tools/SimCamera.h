// The simulated camera (sim/CameraModel + sim/ProtocolEngine) answering on a
// pseudo-terminal from its own thread, for driving the tools over the real
// RS-232C path. It records every frame the host sent, so a test can say
// exactly which command texts reached the camera.
//
//   SimCamera sim;
//   theCamera.OpenDevice(sim.Path(), 9600, 8, 0, 0);
//   ... use a tool ...
//   QCOMPARE(sim.CommandTexts(), QStringList{"00FF03105A0000"});
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <QStringList>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "CameraModel.h"
#include "ProtocolEngine.h"

class SimCamera {
public:
    SimCamera() : m_engine(m_model) {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[128];
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0 ||
            ::ptsname_r(m_master, name, sizeof name) != 0)
            throw std::runtime_error("cannot open a pseudo-terminal");
        m_path = name;
        // Our own descriptor of the slave: the master never sees a hang-up
        // while the program under test closes and reopens the device.
        m_keeper = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        termios tio{};
        ::tcgetattr(m_keeper, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(m_keeper, TCSANOW, &tio);
        m_engine.SetLogger([this](zrsim::Direction direction, const std::string& event) {
            if (direction == zrsim::Direction::HostToCamera && event.rfind("<STX>", 0) == 0)
                m_frames.push_back(event);
        });
        m_thread = std::thread([this] { Serve(); });
    }

    ~SimCamera() {
        m_stop = true;
        m_thread.join();
        ::close(m_keeper);
        if (m_master >= 0)
            ::close(m_master);
    }

    const std::string& Path() const { return m_path; }

    // The text of every frame the host sent, in order ("<STX>text<ETX>sum" -> "text").
    QStringList CommandTexts() {
        std::lock_guard lock(m_mutex);
        QStringList texts;
        for (const std::string& frame : m_frames) {
            const auto end = frame.find("<ETX>");
            texts << QString::fromStdString(frame.substr(5, end - 5));
        }
        return texts;
    }

    // Every byte the host wrote.
    std::size_t BytesReceived() {
        std::lock_guard lock(m_mutex);
        return m_received;
    }

    void Forget() {
        std::lock_guard lock(m_mutex);
        m_frames.clear();
        m_received = 0;
    }

    zrsim::RegBytes Register(zrsim::Area area, std::uint8_t address) {
        std::lock_guard lock(m_mutex);
        return m_model.Get(area, address);
    }
    void SetRegister(zrsim::Area area, std::uint8_t address, const zrsim::RegBytes& bytes) {
        std::lock_guard lock(m_mutex);
        m_model.Set(area, address, bytes);
    }

    // The camera stops answering anything (not even ENQ).
    void GoSilent() { m_silent = true; }

private:
    void Serve() {
        while (!m_stop) {
            pollfd pfd{m_master, POLLIN, 0};
            if (::poll(&pfd, 1, 20) <= 0 || !(pfd.revents & POLLIN))
                continue;
            std::uint8_t buffer[256];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0)
                continue;
            std::vector<std::uint8_t> answer;
            {
                std::lock_guard lock(m_mutex);
                m_received += static_cast<std::size_t>(n);
                if (m_silent)
                    continue;
                answer = m_engine.Feed(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(n)));
            }
            if (!answer.empty() && ::write(m_master, answer.data(), answer.size()) < 0)
                continue;
        }
    }

    std::mutex m_mutex;
    zrsim::CameraModel m_model;
    zrsim::ProtocolEngine m_engine;
    std::vector<std::string> m_frames;
    std::size_t m_received = 0;
    std::atomic<bool> m_silent{false};
    std::atomic<bool> m_stop{false};
    int m_master = -1;
    int m_keeper = -1;
    std::string m_path;
    std::thread m_thread;
};
