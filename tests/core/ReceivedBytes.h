// What a scripted peer has received from the host, shared with the test
// thread: it can take a copy, wait for a count, or wait for the line to go quiet.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace zrtest {

class ReceivedBytes {
public:
    using Bytes = std::vector<std::uint8_t>;

    // Called by the peer's thread for every chunk; Notify() follows once the
    // peer has answered, so a waiter sees the answer already on its way.
    void Append(const std::uint8_t* bytes, std::size_t count) {
        std::lock_guard lock(m_mutex);
        m_bytes.insert(m_bytes.end(), bytes, bytes + count);
    }
    void Notify() { m_cv.notify_all(); }

    Bytes All() const {
        std::lock_guard lock(m_mutex);
        return m_bytes;
    }
    std::size_t Count() const {
        std::lock_guard lock(m_mutex);
        return m_bytes.size();
    }
    bool WaitFor(std::size_t n, std::chrono::milliseconds timeout) const {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, timeout, [&] { return m_bytes.size() >= n; });
    }
    // Waits until no byte has arrived for the given quiet time.
    void WaitForQuiet(std::chrono::milliseconds quiet) const {
        std::size_t last = Count();
        for (;;) {
            std::this_thread::sleep_for(quiet);
            std::size_t now = Count();
            if (now == last)
                return;
            last = now;
        }
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    Bytes m_bytes;
};

} // namespace zrtest
