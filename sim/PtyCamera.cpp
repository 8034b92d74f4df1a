/*
 * Serves the simulated camera on the master side of a pseudo-terminal from a background thread.
 * Serve waits on the master and on an eventfd together, hands each chunk the host wrote to
 * SerialCamera::Answer, and writes any answer back through SendToHost. SendToHost waits for room
 * when the master is full. The destructor signals the eventfd and then joins the thread, so
 * stopping works whether the thread is waiting to read or waiting to write.
 */
#include "PtyCamera.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <span>
#include <system_error>
#include <vector>

namespace zrsim {

PtyCamera::PtyCamera(const Identity& identity, int factoryPolls)
    : SerialCamera(identity, factoryPolls) {
    m_stop = ::eventfd(0, EFD_CLOEXEC);
    if (m_stop < 0) {
        throw std::system_error(errno, std::generic_category(), "eventfd");
    }
    // The thread starts last because Serve polls m_stop, which must already be a valid descriptor.
    m_thread = std::thread([this] { Serve(); });
}

PtyCamera::~PtyCamera() {
    const std::uint64_t one = 1;
    // A count written to an eventfd keeps it readable, so every later poll in Serve or SendToHost
    // sees the stop.
    [[maybe_unused]] const ssize_t n = ::write(m_stop, &one, sizeof one);
    m_thread.join();
    ::close(m_stop);
}

void PtyCamera::Serve() {
    const int master = m_pty.Master();
    std::uint8_t buffer[256];
    for (;;) {
        pollfd fds[2] = {{master, POLLIN, 0}, {m_stop, POLLIN, 0}};
        // The poll has no time-out. A signal only restarts the wait; any other poll failure ends
        // the thread.
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // The stop is checked before input, so pending host bytes never delay shutdown.
        if (fds[1].revents != 0) {
            return;
        }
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
        // The master is non-blocking, so a read that finds nothing returns at once and the loop
        // goes back to poll.
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) {
            continue;
        }
        const std::vector<std::uint8_t> answer =
            Answer(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(n)));
        // False here means a stop came while a write was still waiting for room.
        if (!answer.empty() && !SendToHost(answer.data(), answer.size())) {
            return;
        }
    }
}

// False when asked to stop while the host's queue was full.
bool PtyCamera::SendToHost(const std::uint8_t* bytes, std::size_t count) {
    const int master = m_pty.Master();
    while (count > 0) {
        const ssize_t n = ::write(master, bytes, count);
        if (n > 0) {
            bytes += n;
            count -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Any other error means the host side is gone. Returning true keeps Serve running.
        if (n < 0 && errno != EAGAIN) {
            return true; // the host side is gone; the bytes are lost as on a cut line
        }
        // EAGAIN means the host has left earlier answers unread. Wait for room or for the stop; a
        // failed poll just retries the write.
        pollfd fds[2] = {{master, POLLOUT, 0}, {m_stop, POLLIN, 0}};
        if (::poll(fds, 2, -1) > 0 && fds[1].revents != 0) {
            return false;
        }
    }
    return true;
}

} // namespace zrsim
