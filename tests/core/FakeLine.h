// A serial line and a clock in one, played by the test: the port is handed
// both (CCommPort::AttachLine, SetClock). The camera's side is a function
// that answers each write the host makes; what it answers is there to read at
// once. A read that finds too little moves the clock to its deadline, so
// time-outs cost no real time.
//
//   zrtest::FakeLine line;      // declared before the port: it must outlive it
//   CCameraComm comm;
//   line.camera = [](const zrtest::FakeLine::Bytes& w) { ... };
//   comm.AttachLine(&line);
//   comm.SetClock(&line);
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "SerialLine.h"

namespace zrtest {

class FakeLine : public zr::ILine, public zr::IClock {
public:
    using Bytes = std::vector<std::uint8_t>;
    // The camera's answer to one write of the host.
    using Camera = std::function<Bytes(const Bytes& written)>;

    Camera camera;
    // Writes for which this returns true fail on the platform with `errors`.
    std::function<bool(const Bytes& bytes)> failWrite;
    uint32_t writeErrors = 0;
    // Line errors the receiver counts while a write goes out.
    uint32_t errorsDuringWrite = 0;

    Bytes written;                // every byte that went out
    std::vector<unsigned> purges; // the flags of every purge
    Bytes input;                  // sent by the camera, not read yet

    zr::Clock::time_point Now() const override { return m_now; }
    void Advance(zr::Clock::duration d) { m_now += d; }

    bool IsOpen() const override { return true; }

    zr::SerialIoResult Write(const uint8_t* bytes, std::size_t count,
                             zr::Clock::time_point) override {
        zr::SerialIoResult r;
        Bytes w(bytes, bytes + count);
        m_lineErrors |= errorsDuringWrite;
        if (failWrite && failWrite(w)) {
            r.failed = true;
            r.errors = writeErrors;
            return r;
        }
        written.insert(written.end(), w.begin(), w.end());
        if (camera) {
            Bytes answer = camera(w);
            input.insert(input.end(), answer.begin(), answer.end());
        }
        r.count = count;
        return r;
    }

    zr::SerialIoResult Read(uint8_t* buffer, std::size_t count,
                            zr::Clock::time_point deadline) override {
        zr::SerialIoResult r;
        r.count = std::min(count, input.size());
        std::copy_n(input.begin(), r.count, buffer);
        input.erase(input.begin(), input.begin() + static_cast<long>(r.count));
        if (r.count < count)
            m_now = std::max(m_now, deadline);
        return r;
    }

    bool Purge(unsigned flags) override {
        purges.push_back(flags);
        if (flags & zr::PURGE_RXCLEAR)
            input.clear();
        return true;
    }

    void ResetLineErrors() override { m_lineErrors = 0; }
    uint32_t TakeLineErrors() override { return std::exchange(m_lineErrors, 0u); }

private:
    zr::Clock::time_point m_now{};
    uint32_t m_lineErrors = 0;
};

} // namespace zrtest
