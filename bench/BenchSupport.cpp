/*
 * Forked children serve the master side of a pseudo-terminal while the benchmark talks through its
 * slave path: one kind echoes every byte, the other answers the camera protocol with fixed ACKs
 * and one reply frame. Each child gets SIGTERM when its parent dies, and its owner's destructor
 * stops and reaps it. The clock helpers time echo round trips and how late absolute sleeps end.
 */
#include "BenchSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <stdexcept>

namespace zrbench {
namespace {

// Sends SIGTERM and waits to reap the child. pid becomes -1, so a later call, or a peer that never
// forked, does nothing.
void StopChild(pid_t& pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
}

// Raw mode passes bytes unchanged, with no echo or line editing. A failure of either terminal call
// throws.
void MakeRaw(int fd) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        throw std::runtime_error("tcgetattr");
    cfmakeraw(&tio);
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &tio) != 0)
        throw std::runtime_error("tcsetattr");
}

// The echo loop of the peer process: every byte from the host goes straight back.
[[noreturn]] void EchoForever(int master) {
    // The kernel sends this child SIGTERM when the parent dies, so a benchmark that crashes leaves
    // no echo process behind.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    unsigned char buffer[256];
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, -1) <= 0)
            continue;
        ssize_t n = read(master, buffer, sizeof buffer);
        // A short or failed write ends the child with status 1. End of file, or a read error other
        // than EAGAIN or EINTR, ends it with 0.
        if (n > 0 && write(master, buffer, static_cast<std::size_t>(n)) != n)
            _exit(1);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            _exit(0);
    }
}

// The answering loop of the AnsweringPeer process.
[[noreturn]] void AnswerForever(int master) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    constexpr unsigned char kStx = 0x02, kEtx = 0x03, kEnq = 0x05, kAck = 0x06;
    // STX 800000 ETX and its checksum "D2".
    static const unsigned char kAckAndReply[] = {kAck, kStx, '8',  '0', '0', '0',
                                                 '0',  '0',  kEtx, 'D', '2'};
    unsigned char buffer[256];
    int inFrame = 0;     // characters of the frame's text seen, from STX on
    int sumLeft = -1;    // checksum characters still to come after ETX
    bool isRead = false; // the frame's area code has bit 7 set
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, -1) <= 0)
            continue;
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            _exit(0);
        // Each byte steps a small state machine. STX starts counting, and the fifth text character
        // after STX (inFrame reaching 6) decides read or write. ETX leaves two checksum
        // characters, and the second of them triggers the answer. An ENQ outside a frame gets a
        // lone ACK.
        for (ssize_t i = 0; i < n; ++i) {
            unsigned char b = buffer[i];
            std::size_t answer = 0;
            if (sumLeft > 0) {
                if (--sumLeft == 0) {
                    // A size of 1 writes only the leading ACK. A read gets the ACK and the reply
                    // frame in one write.
                    answer = isRead ? sizeof kAckAndReply : 1;
                    inFrame = 0;
                    sumLeft = -1;
                }
            } else if (inFrame > 0) {
                if (b == kEtx)
                    sumLeft = 2;
                else if (++inFrame == 6) // the area code's first character
                    isRead = b >= '8';
            } else if (b == kStx) {
                inFrame = 1;
                isRead = false;
            } else if (b == kEnq) {
                answer = 1;
            }
            if (answer > 0 && write(master, kAckAndReply, answer) != static_cast<ssize_t>(answer))
                _exit(1);
        }
    }
}

std::vector<std::string> ExitingWithParent(const std::vector<std::string>& options) {
    // The caller's options come after the flag, so {"--baud","9600"} becomes
    // {"--exit-with-parent","--baud","9600"}.
    std::vector<std::string> args{"--exit-with-parent"};
    args.insert(args.end(), options.begin(), options.end());
    return args;
}

} // namespace

ZrsimChild::ZrsimChild(const std::string& program, const std::vector<std::string>& options)
    : zrtest::ZrsimChild(program, ExitingWithParent(options)) {
    if (!Started())
        throw std::runtime_error("zrsim did not start: " + program);
}

PtyPeer::PtyPeer(bool echo) {
    // With echo off, no child is forked and m_pid stays -1, so the destructor has nothing to stop.
    if (!echo)
        return;
    m_pid = fork();
    if (m_pid < 0)
        throw std::runtime_error("fork");
    // The child never returns.
    if (m_pid == 0)
        EchoForever(m_pty.Master());
}

PtyPeer::~PtyPeer() {
    StopChild(m_pid);
}

AnsweringPeer::AnsweringPeer() {
    m_pid = fork();
    if (m_pid < 0)
        throw std::runtime_error("fork");
    if (m_pid == 0)
        AnswerForever(m_pty.Master());
}

AnsweringPeer::~AnsweringPeer() {
    StopChild(m_pid);
}

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void Stopwatch::Restart() {
    m_wall = std::chrono::steady_clock::now();
    m_cpu = ProcessCpuSeconds();
}

double Stopwatch::WallSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_wall).count();
}

double Stopwatch::CpuSeconds() const {
    return ProcessCpuSeconds() - m_cpu;
}

double MeasureEcho(const std::string& device, int roundTrips) {
    // The descriptor is non-blocking, so a read with no byte yet gives EAGAIN and the loop polls
    // again.
    int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("open " + device);
    MakeRaw(fd);
    unsigned char byte = 0x05;
    // Each trip reads the echo back into the same variable. Poll's result is ignored because the
    // read's result decides.
    auto roundTrip = [&] {
        if (write(fd, &byte, 1) != 1)
            throw std::runtime_error("echo write");
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, 1000);
            ssize_t n = read(fd, &byte, 1);
            if (n == 1)
                return;
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                throw std::runtime_error("echo read");
        }
    };
    for (int i = 0; i < 100; ++i) // warm-up
        roundTrip();
    Stopwatch clock;
    for (int i = 0; i < roundTrips; ++i)
        roundTrip();
    double seconds = clock.WallSeconds();
    close(fd);
    // The mean per trip: for example, 0.05 s over 1000 trips gives 50 us.
    return seconds / roundTrips;
}

double MeasureSleepLateness(long sleepNs, int count, long slackNs) {
    // The slack is set only when slackNs is positive, and restored afterwards only when the old
    // value was positive.
    long previousSlack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    if (slackNs > 0)
        prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(slackNs), 0, 0, 0);
    std::vector<double> late;
    for (int i = 0; i < count; ++i) {
        timespec start{};
        clock_gettime(CLOCK_MONOTONIC, &start);
        timespec deadline = start;
        // For example, tv_nsec 999,950,000 plus 86,805 carries one second and leaves 36,805.
        deadline.tv_nsec += sleepNs;
        deadline.tv_sec += deadline.tv_nsec / 1000000000L;
        deadline.tv_nsec %= 1000000000L;
        // The absolute deadline lets an interrupted sleep resume without stretching the wait.
        // clock_nanosleep returns the error number itself.
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
        }
        timespec end{};
        clock_gettime(CLOCK_MONOTONIC, &end);
        late.push_back(static_cast<double>(end.tv_sec - deadline.tv_sec) +
                       static_cast<double>(end.tv_nsec - deadline.tv_nsec) * 1e-9);
    }
    if (previousSlack > 0)
        prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(previousSlack), 0, 0, 0);
    std::sort(late.begin(), late.end());
    // This is the upper median: with 500 samples, the sorted element at index 250.
    return late[late.size() / 2];
}

std::string ExecutableDirectory() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Falls back to the current directory when the link cannot be read.
    return ec ? std::string(".") : exe.parent_path().string();
}

} // namespace zrbench
