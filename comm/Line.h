#pragma once

// The two things the port and the frame protocol need from the world beneath
// them: a byte line with time-outs, and a clock to take deadlines from. The
// operating system's serial device (SerialLine.h) and steady clock are the
// usual ones; a program that drives a camera some other way, or a test that
// plays the line and the time itself, hands the port its own.

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace zr {

using Clock = std::chrono::steady_clock;

struct SerialIoResult {
    std::size_t count = 0;   // bytes transferred before the call returned
    bool deviceLost = false; // the device went away (hang-up, EOF, I/O error)
    bool failed = false;     // the platform call itself failed (not a time-out)
    uint32_t errors = 0;     // CE_* bits that describe that failure
};

// How the port drives a line. An RS-232C port (the rules a line has unless
// it says otherwise): the time-out is per byte, so a transfer of n bytes may
// take n x the time-out; empty transfers are refused and a transfer that
// falls short stores a status, with the line errors it saw; purges reach its
// queues. A Camera Link board's library: one time-out per call, any count is
// handed on, a write's count is its whole result and a short read is a
// time-out whatever the library says; it has no queue to purge, and it runs
// at the Camera Link serial rate.
struct LineRules {
    enum class Deadline { PerByte, PerCall };
    enum class Outcome { StoredStatus, Count };

    Deadline deadline = Deadline::PerByte;
    Outcome outcome = Outcome::StoredStatus;
    bool purged = true;
    int baud = 0; // the rate the line runs at whatever the port was set to (0: the port's)

    static constexpr LineRules SerialPort() { return {}; }
    static constexpr LineRules BoardLibrary() {
        return {Deadline::PerCall, Outcome::Count, false, 9600};
    }
    bool operator==(const LineRules&) const = default;
};

class ILine {
public:
    virtual ~ILine() = default;

    virtual LineRules Rules() const { return LineRules::SerialPort(); }

    virtual bool IsOpen() const = 0;

    // Writes until all bytes are out or the deadline passes.
    virtual SerialIoResult Write(const uint8_t* bytes, std::size_t count,
                                 Clock::time_point deadline) = 0;

    // Reads until count bytes have arrived or the deadline passes.
    virtual SerialIoResult Read(uint8_t* buffer, std::size_t count, Clock::time_point deadline) = 0;

    // Discards the input queue and/or the output queue (PURGE_* flags).
    virtual bool Purge(unsigned flags) = 0;

    // Starts a new line-error observation window.
    virtual void ResetLineErrors() = 0;
    // Line errors (CE_* bits) seen since the last reset, then resets.
    virtual uint32_t TakeLineErrors() = 0;
};

class IClock {
public:
    virtual ~IClock() = default;
    virtual Clock::time_point Now() const = 0;

    // The steady clock of the machine.
    static const IClock& System();
};

} // namespace zr
