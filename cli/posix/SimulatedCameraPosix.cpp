#include "SimulatedCamera.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include "CameraModel.h"
#include "ProtocolEngine.h"

namespace zrctl {
namespace {

std::runtime_error SystemError(const char* what) {
    return std::runtime_error(std::string("simulated camera: ") + what + ": " + std::strerror(errno));
}

void CloseIfOpen(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

}  // namespace

// A thread answers the camera protocol on the master side of a
// pseudo-terminal; the camera link opens the slave like any serial device.
class SimulatedCamera::Server {
public:
    Server();
    ~Server();
    const std::string& DevicePath() const { return m_devicePath; }

private:
    void Serve();
    bool SendToHost(const uint8_t* bytes, std::size_t count);

    std::unique_ptr<zrsim::CameraModel> m_model;
    std::unique_ptr<zrsim::ProtocolEngine> m_engine;
    int m_master = -1;
    int m_slave = -1;  // held open so the master never sees a hang-up between opens
    int m_stop = -1;   // eventfd that ends the thread
    std::string m_devicePath;
    std::thread m_thread;
};

SimulatedCamera::SimulatedCamera() : m_server(std::make_unique<Server>()) {
    m_devicePath = m_server->DevicePath();
}

SimulatedCamera::~SimulatedCamera() = default;

SimulatedCamera::Server::Server()
    : m_model(std::make_unique<zrsim::CameraModel>()),
      m_engine(std::make_unique<zrsim::ProtocolEngine>(*m_model)) {
    try {
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            throw SystemError("pseudo-terminal");
        char name[128];
        if (ptsname_r(m_master, name, sizeof name) != 0)
            throw SystemError("ptsname");
        m_devicePath = name;
        m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_slave < 0)
            throw SystemError("open slave");
        termios tio{};
        if (tcgetattr(m_slave, &tio) != 0)
            throw SystemError("tcgetattr");
        cfmakeraw(&tio);
        if (tcsetattr(m_slave, TCSANOW, &tio) != 0)
            throw SystemError("tcsetattr");
        m_stop = eventfd(0, EFD_CLOEXEC);
        if (m_stop < 0)
            throw SystemError("eventfd");
    } catch (...) {
        CloseIfOpen(m_stop);
        CloseIfOpen(m_slave);
        CloseIfOpen(m_master);
        throw;
    }
    m_thread = std::thread([this] { Serve(); });
}

SimulatedCamera::Server::~Server() {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(m_stop, &one, sizeof one);
    m_thread.join();
    CloseIfOpen(m_stop);
    CloseIfOpen(m_slave);
    CloseIfOpen(m_master);
}

// False when asked to stop while the host's queue was full.
bool SimulatedCamera::Server::SendToHost(const uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        ssize_t n = ::write(m_master, bytes, count);
        if (n > 0) {
            bytes += n;
            count -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return true;  // the host side is gone; the bytes are lost as on a cut line
        pollfd fds[2] = {{m_master, POLLOUT, 0}, {m_stop, POLLIN, 0}};
        if (::poll(fds, 2, -1) > 0 && fds[1].revents)
            return false;
    }
    return true;
}

void SimulatedCamera::Server::Serve() {
    uint8_t buffer[256];
    for (;;) {
        pollfd fds[2] = {{m_master, POLLIN, 0}, {m_stop, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN)) {
            // A hang-up would wake poll at once forever; then only wait to be stopped.
            if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
                pollfd stop{m_stop, POLLIN, 0};
                while (::poll(&stop, 1, -1) < 0 && errno == EINTR) {
                }
                return;
            }
            continue;
        }
        ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        for (ssize_t i = 0; i < n; ++i) {
            std::vector<uint8_t> answer = m_engine->Feed(buffer[i]);
            if (!answer.empty() && !SendToHost(answer.data(), answer.size()))
                return;
        }
    }
}

}  // namespace zrctl
