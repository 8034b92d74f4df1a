// Pieces of the benchmark: processes on pseudo-terminals and clocks.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "PtyPair.h"
#include "ZrsimChild.h"

namespace zrbench {

// zrsim as a child process (ZrsimChild.h in tests/support) that ends with the
// benchmark; DevicePath() is the slave side to open. Throws when zrsim does not
// start.
class ZrsimChild : public zrtest::ZrsimChild {
public:
    ZrsimChild(const std::string& program, const std::vector<std::string>& options);
};

// A pseudo-terminal in raw mode whose master is served by a child process
// that sends every byte straight back: the pair's own turn-around cost.
// With echo off the master is held open and never read: a silent camera.
class PtyPeer {
public:
    explicit PtyPeer(bool echo);
    ~PtyPeer();
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    const std::string& DevicePath() const { return m_pty.SlavePath(); }

private:
    zrsim::PtyPair m_pty;
    pid_t m_pid = -1;
};

// A pseudo-terminal in raw mode whose master is served by a child process
// that answers the camera's protocol as cheaply as the echo peer answers a
// byte: ACK to every ENQ and every frame, and after a read request's ACK
// one fixed reply frame. No register model, no checks: against it a
// transaction costs the host's own work plus the pseudo-terminal's.
class AnsweringPeer {
public:
    AnsweringPeer();
    ~AnsweringPeer();
    AnsweringPeer(const AnsweringPeer&) = delete;
    AnsweringPeer& operator=(const AnsweringPeer&) = delete;

    const std::string& DevicePath() const { return m_pty.SlavePath(); }

private:
    zrsim::PtyPair m_pty;
    pid_t m_pid = -1;
};

// Wall and process CPU time from construction (or Restart) on.
class Stopwatch {
public:
    Stopwatch() { Restart(); }
    void Restart();
    double WallSeconds() const;
    double CpuSeconds() const;

private:
    std::chrono::steady_clock::time_point m_wall;
    double m_cpu = 0;
};

double ProcessCpuSeconds();

// One-byte round trips through the slave side of a pseudo-terminal whose
// peer echoes; returns the mean seconds per round trip.
double MeasureEcho(const std::string& device, int roundTrips);

// How late a sleep of the given length ends, median over count sleeps, with
// the calling thread's timer slack set to slackNs meanwhile (0: as it is).
double MeasureSleepLateness(long sleepNs, int count, long slackNs);

// The directory of this executable, for finding zrsim in a build tree.
std::string ExecutableDirectory();

} // namespace zrbench
