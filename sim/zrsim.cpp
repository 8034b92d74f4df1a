// zrsim: the simulated camera on a pseudo-terminal.
//
// Prints the slave device path as the first line of standard output, then answers the
// camera protocol on it until SIGTERM, SIGINT or SIGHUP. See sim/README.md.

#include <CLI/CLI.hpp>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "CameraModel.h"
#include "ParamDescriptor.h"
#include "ParamTable.h"
#include "ProtocolEngine.h"
#include "PtyPair.h"
#include "SimSettings.h"
#include "ZrVersion.h"

namespace {

struct Options {
    zrsim::Identity identity;
    int factoryPolls = zrsim::CameraModel::kDefaultFactoryPolls;
    zrsim::Faults faults;
    unsigned delayMs = 0;
    unsigned baud = 0;
    bool strictBaud = false;
    std::string logPath;
    std::string linkPath;
    bool exitWithParent = false;
    std::vector<std::string> stuck; // zrctl's keys or row numbers
    std::string loadPath;
    std::string savePath;
};

// A parameter row named as zrctl names it (black_level) or by its number.
std::optional<int> RowOfKey(const std::string& key) {
    if (std::optional<int> row = zr::FindParamKey(key))
        return row;
    for (int row = 0; row < PARAM_COUNT; ++row)
        if (key == std::to_string(row))
            return row;
    return std::nullopt;
}

constexpr long kNsPerSec = 1000000000L;

timespec Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

timespec AddNs(timespec t, long long ns) {
    const long long total = t.tv_nsec + ns;
    t.tv_sec += static_cast<time_t>(total / kNsPerSec);
    t.tv_nsec = static_cast<long>(total % kNsPerSec);
    return t;
}

bool Before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// How long from now until t, for ppoll; zero once t has passed.
timespec Until(const timespec& t) {
    const timespec now = Now();
    if (!Before(now, t)) {
        return {};
    }
    const long long ns =
        (static_cast<long long>(t.tv_sec) - now.tv_sec) * kNsPerSec + (t.tv_nsec - now.tv_nsec);
    return AddNs({}, ns);
}

// One line per event: local time with milliseconds, direction, printable bytes.
class FrameLog {
public:
    bool Open(const std::string& path) {
        m_file = std::fopen(path.c_str(), "a");
        return m_file != nullptr;
    }
    ~FrameLog() {
        if (m_file != nullptr) {
            std::fclose(m_file);
        }
    }
    // The camera's answers are held back until they have gone out on the line, so that
    // their time stamps include the turnaround delay and the pacing. The host's bytes are
    // logged when the camera has received them.
    void Add(zrsim::Direction dir, const std::string& text) {
        if (dir == zrsim::Direction::CameraToHost) {
            m_answer.push_back(text);
        } else {
            Write(dir, text);
        }
    }
    // What was added since the last call is one answer, now queued for the line.
    void Queued() {
        m_held.push_back(std::move(m_answer));
        m_answer.clear();
    }
    // The oldest queued answer has gone out.
    void Sent() {
        if (m_held.empty()) {
            return;
        }
        for (const std::string& text : m_held.front()) {
            Write(zrsim::Direction::CameraToHost, text);
        }
        m_held.pop_front();
    }

private:
    void Write(zrsim::Direction dir, const std::string& text) {
        if (m_file == nullptr) {
            return;
        }
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        tm local{};
        localtime_r(&ts.tv_sec, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
        std::fprintf(m_file, "%s.%03ld %s %s\n", stamp, ts.tv_nsec / 1000000,
                     dir == zrsim::Direction::HostToCamera ? "host>cam" : "cam>host", text.c_str());
        std::fflush(m_file);
    }

    std::FILE* m_file = nullptr;
    std::vector<std::string> m_answer;
    std::deque<std::vector<std::string>> m_held;
};

// One direction of the serial line. At a baud rate, a byte takes 10 bit times (start,
// 8 data, stop) and starts when it is ready or when the byte before it has finished,
// whichever is later; the two directions do not wait for each other (full duplex).
// Without a baud rate a byte takes no time.
class Wire {
public:
    explicit Wire(unsigned baud) : m_byteNs(baud > 0 ? 10LL * kNsPerSec / baud : 0) {}

    // When a byte that is ready at `ready` has been carried to the other end.
    timespec Carry(const timespec& ready) {
        m_free = AddNs(Before(ready, m_free) ? m_free : ready, m_byteNs);
        return m_free;
    }

private:
    long long m_byteNs;
    timespec m_free{};
};

// A byte on its way, due at the other end at `due`.
struct InFlight {
    timespec due;
    std::uint8_t byte;
    bool endsAnswer = false;
};

// The master side of the pty as the camera's serial port: the host's bytes reach the
// protocol engine only when they have come in over the line, the camera's answers
// leave after the turnaround delay at the pace of the line. Deadlines are absolute so
// the rate does not drift with the time spent reading, writing and waking up.
class Port {
public:
    // With `strictBaud`, the host's bytes reach the camera only while the
    // device is set to `baud`: at another rate the camera's UART makes out
    // nothing it could answer.
    Port(int fd, unsigned delayMs, unsigned baud, bool strictBaud)
        : m_fd(fd), m_delayNs(static_cast<long long>(delayMs) * 1000000), m_in(baud), m_out(baud),
          m_strictSpeed(strictBaud ? SpeedOf(baud) : std::nullopt) {}

    // Reads what the host has written; false when the pty has failed.
    bool Receive() {
        std::uint8_t buf[256];
        const ssize_t n = ::read(m_fd, buf, sizeof buf);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            return true;
        }
        if (n <= 0) {
            std::perror("zrsim: read");
            return false;
        }
        if (m_strictSpeed) {
            // The master's settings are the slave's, which the host set.
            termios tio{};
            if (::tcgetattr(m_fd, &tio) == 0 && cfgetospeed(&tio) != *m_strictSpeed) {
                return true;
            }
        }
        const timespec now = Now();
        for (ssize_t i = 0; i < n; ++i) {
            m_incoming.push_back({m_in.Carry(now), buf[i]});
        }
        return true;
    }

    // The next deadline, if any byte is on its way.
    std::optional<timespec> NextDue() const {
        const InFlight* next = Next();
        return next != nullptr ? std::optional(next->due) : std::nullopt;
    }

    // Hands the host's bytes that have come in to the engine and writes the camera's
    // bytes that are due, in the order of their deadlines; an answer that is due as the
    // next byte comes in goes first.
    void Run(zrsim::ProtocolEngine& engine, FrameLog& log) {
        for (const InFlight* next = Next(); next != nullptr && !Before(Now(), next->due);
             next = Next()) {
            if (!m_incoming.empty() && next == &m_incoming.front()) {
                const InFlight in = m_incoming.front();
                m_incoming.pop_front();
                const std::vector<std::uint8_t> answer = engine.Feed(in.byte);
                if (!answer.empty()) {
                    Queue(answer, AddNs(in.due, m_delayNs));
                    log.Queued();
                }
            } else {
                WriteDue(log);
            }
        }
    }

private:
    const InFlight* Next() const {
        if (m_outgoing.empty()) {
            return m_incoming.empty() ? nullptr : &m_incoming.front();
        }
        if (m_incoming.empty() || !Before(m_incoming.front().due, m_outgoing.front().due)) {
            return &m_outgoing.front();
        }
        return &m_incoming.front();
    }

    void Queue(const std::vector<std::uint8_t>& answer, const timespec& ready) {
        for (std::uint8_t b : answer) {
            m_outgoing.push_back({m_out.Carry(ready), b});
        }
        m_outgoing.back().endsAnswer = true;
    }

    // The camera's bytes that are due, up to the next byte from the host, in one write;
    // late ones are not held back further.
    void WriteDue(FrameLog& log) {
        const timespec now = Now();
        const timespec until = m_incoming.empty() || Before(now, m_incoming.front().due)
                                   ? now
                                   : m_incoming.front().due;
        std::vector<std::uint8_t> bytes;
        int answersDone = 0;
        while (!m_outgoing.empty() && !Before(until, m_outgoing.front().due)) {
            bytes.push_back(m_outgoing.front().byte);
            answersDone += m_outgoing.front().endsAnswer ? 1 : 0;
            m_outgoing.pop_front();
        }
        Write(bytes.data(), bytes.size());
        for (; answersDone > 0; --answersDone) {
            log.Sent();
        }
    }

    // The master is non-blocking: if nobody drains the slave and its queue is full,
    // the bytes are lost, as they would be on a real line with nobody listening.
    void Write(const std::uint8_t* data, std::size_t size) {
        while (size > 0) {
            const ssize_t n = ::write(m_fd, data, size);
            if (n > 0) {
                data += n;
                size -= static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 && errno == EAGAIN) {
                pollfd p{m_fd, POLLOUT, 0};
                if (::poll(&p, 1, 100) > 0) {
                    continue;
                }
            }
            std::fprintf(stderr, "zrsim: %zu byte(s) not sent\n", size);
            return;
        }
    }

    // glibc's cfsetspeed takes a rate as a number too, and keeps its constant.
    static std::optional<speed_t> SpeedOf(unsigned baud) {
        termios tio{};
        if (::cfsetspeed(&tio, baud) != 0) {
            return std::nullopt;
        }
        return ::cfgetospeed(&tio);
    }

    int m_fd;
    long long m_delayNs;
    Wire m_in;
    Wire m_out;
    std::optional<speed_t> m_strictSpeed;
    std::deque<InFlight> m_incoming; // from the host, not yet handed to the engine
    std::deque<InFlight> m_outgoing; // to the host, not yet written
};

// Replaces an existing symbolic link, but never another kind of file.
bool MakeLink(const std::string& link, const std::string& target) {
    struct stat st {};
    if (lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            std::fprintf(stderr, "zrsim: %s exists and is not a symbolic link\n", link.c_str());
            return false;
        }
        ::unlink(link.c_str());
    }
    if (::symlink(target.c_str(), link.c_str()) != 0) {
        std::fprintf(stderr, "zrsim: cannot link %s: %s\n", link.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

// Removes the link only if it still points at our device.
void RemoveLink(const std::string& link, const std::string& target) {
    char buf[4096];
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
    if (n > 0 && std::string(buf, static_cast<std::size_t>(n)) == target) {
        ::unlink(link.c_str());
    }
}

int Serve(const Options& opt, zrsim::ProtocolEngine& engine, FrameLog& log,
          const zrsim::PtyPair& pty, int sigFd) {
    // Paced bytes are due at 10 bit times each, both ways (87 us at 115200 baud);
    // the kernel's default timer slack of 50 us would make every one of them late.
    if (opt.baud > 0)
        prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    Port port(pty.Master(), opt.delayMs, opt.baud, opt.strictBaud);

    pollfd fds[2] = {{pty.Master(), POLLIN, 0}, {sigFd, POLLIN, 0}};
    for (;;) {
        port.Run(engine, log);
        // Sleeps until the next byte is due, or until the host writes or a signal comes.
        const std::optional<timespec> due = port.NextDue();
        const timespec wait = due ? Until(*due) : timespec{};
        if (::ppoll(fds, 2, due ? &wait : nullptr, nullptr) < 0) {
            if (errno == EINTR) {
                continue;
            }
            std::perror("zrsim: ppoll");
            return 1;
        }
        if (fds[1].revents != 0) {
            signalfd_siginfo info{};
            [[maybe_unused]] const ssize_t got = ::read(sigFd, &info, sizeof info);
            return 0;
        }
        if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
            std::fprintf(stderr, "zrsim: pseudo-terminal closed\n");
            return 1;
        }
        if ((fds[0].revents & POLLIN) && !port.Receive()) {
            return 1;
        }
    }
}

void AddOptions(CLI::App& app, Options& opt) {
    const auto maxLen = [](std::size_t max) {
        return CLI::Validator(
            [max](const std::string& s) {
                return s.size() <= max ? std::string{}
                                       : "at most " + std::to_string(max) + " characters";
            },
            "at most " + std::to_string(max));
    };
    app.add_option("--vendor", opt.identity.vendor, "Vendor name (up to 16 characters)")
        ->check(maxLen(16));
    app.add_option("--model", opt.identity.model, "Model name (up to 16 characters)")
        ->check(maxLen(16));
    app.add_option("--serial", opt.identity.serial, "Serial number: 7 digits, or 8 like 12X34567")
        ->check(CLI::Validator(
            [](const std::string& s) {
                return s.size() == 7 || s.size() == 8 ? std::string{}
                                                      : std::string("7 or 8 characters");
            },
            "7 or 8 characters"));
    app.set_version_flag("--version", zr::VersionLine("zrsim"),
                         "Print the version and the platform, then exit");
    app.add_option("--firmware", opt.identity.version,
                   "Firmware version the camera reports (up to 4 characters)")
        ->check(maxLen(4));
    app.add_option("--factory-polls", opt.factoryPolls,
                   "Reads of the factory-set register that still answer 1")
        ->check(CLI::Range(0, 1000000));
    app.add_option("--ignore-enq", opt.faults.ignoreEnq, "Leave the first N ENQs unanswered");
    app.add_option("--drop-frames", opt.faults.dropFrames,
                   "Leave the first N good frames unacknowledged");
    app.add_option("--corrupt-replies", opt.faults.corruptReplies,
                   "Send the first N replies with a wrong checksum");
    app.add_option("--noise", opt.faults.noiseBytes, "Send N noise bytes before every reply")
        ->check(CLI::Range(0u, 4096u));
    app.add_option("--delay", opt.delayMs, "Turnaround delay before every answer, ms")
        ->type_name("MS");
    app.add_option("--baud", opt.baud,
                   "Pace the line both ways at 10 bit times per byte; 0: no pacing")
        ->type_name("RATE");
    app.add_flag("--strict-baud", opt.strictBaud,
                 "Answer only while the device is set to the --baud rate, as a camera's UART "
                 "makes out\nnothing at another rate")
        ->needs("--baud");
    app.add_option("--log", opt.logPath, "Append every frame, both ways, to FILE")
        ->type_name("FILE");
    app.add_option("--link", opt.linkPath, "Make a symbolic link PATH to the device")
        ->type_name("PATH");
    app.add_flag("--exit-with-parent", opt.exitWithParent, "Exit when the parent process dies");
    app.add_option(
           "--stuck", opt.stuck,
           "Acknowledge writes of this parameter but keep its value (a key of zrctl params, "
           "or a row number; repeatable)")
        ->type_name("KEY")
        ->check(CLI::Validator(
            [](const std::string& key) {
                std::optional<int> row = RowOfKey(key);
                return row && zrsim::RegisterOfRow(*row)
                           ? std::string{}
                           : "no camera setting \"" + key + "\" (see zrctl params)";
            },
            "KEY"));
    app.add_option("--load", opt.loadPath, "Start with the settings of this .zr file")
        ->type_name("FILE");
    app.add_option("--save", opt.savePath, "Save the settings to this .zr file at exit")
        ->type_name("FILE");
}

// SIGTERM, SIGINT and SIGHUP end the session through a descriptor that Serve
// waits on beside the line; -1 when it cannot be made.
int SignalDescriptor() {
    sigset_t sigs;
    sigemptyset(&sigs);
    sigaddset(&sigs, SIGTERM);
    sigaddset(&sigs, SIGINT);
    sigaddset(&sigs, SIGHUP);
    sigprocmask(SIG_BLOCK, &sigs, nullptr);
    return signalfd(-1, &sigs, SFD_CLOEXEC);
}

// The camera as the options describe it: identity, factory polls, the
// settings of --load and the stuck parameters. Empty, with the reason told,
// when it cannot be made.
std::optional<zrsim::CameraModel> MakeModel(const Options& opt, const CLI::App& app) {
    std::optional<zrsim::CameraModel> model;
    try {
        model.emplace(opt.identity, opt.factoryPolls);
        if (!opt.loadPath.empty()) {
            if (std::string why = zrsim::LoadSettingsFile(*model, opt.loadPath); !why.empty()) {
                std::fprintf(stderr, "zrsim: %s\n", why.c_str());
                return std::nullopt;
            }
            // An identity given on the command line wins over the file's.
            if (app.count("--vendor") > 0)
                model->SetVendor(opt.identity.vendor);
            if (app.count("--model") > 0)
                model->SetModelName(opt.identity.model);
            if (app.count("--serial") > 0)
                model->SetSerial(opt.identity.serial);
            if (app.count("--firmware") > 0)
                model->SetVersion(opt.identity.version);
        }
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "zrsim: %s\n", e.what());
        return std::nullopt;
    }
    for (const std::string& key : opt.stuck) {
        const zrsim::RowRegister reg = *zrsim::RegisterOfRow(*RowOfKey(key));
        model->SetStuck(reg.area, reg.addr);
    }
    return model;
}

} // namespace

int main(int argc, char** argv) {
    Options opt;
    CLI::App app{"Simulated ZR-VT300DLC camera on a pseudo-terminal"};
    AddOptions(app, opt);
    CLI11_PARSE(app, argc, argv);

    if (opt.exitWithParent) {
        const pid_t parent = getppid();
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) {
            return 0;
        }
    }

    const int sigFd = SignalDescriptor();
    if (sigFd < 0) {
        std::perror("zrsim: signalfd");
        return 1;
    }
    std::optional<zrsim::CameraModel> model = MakeModel(opt, app);
    if (!model)
        return 1;
    // A save that cannot work is found now, not after the session.
    if (!opt.savePath.empty()) {
        if (std::string why = zrsim::CheckSettingsTarget(opt.savePath); !why.empty()) {
            std::fprintf(stderr, "zrsim: %s\n", why.c_str());
            return 1;
        }
    }
    zrsim::ProtocolEngine engine(*model, opt.faults);
    FrameLog log;
    if (!opt.logPath.empty()) {
        if (!log.Open(opt.logPath)) {
            std::fprintf(stderr, "zrsim: cannot open log %s: %s\n", opt.logPath.c_str(),
                         std::strerror(errno));
            return 1;
        }
        engine.SetLogger([&log](zrsim::Direction d, const std::string& t) { log.Add(d, t); });
    }

    std::optional<zrsim::PtyPair> pty;
    try {
        pty.emplace();
    } catch (const std::system_error& e) {
        std::fprintf(stderr, "zrsim: %s\n", e.what());
        return 1;
    }
    if (!opt.linkPath.empty() && !MakeLink(opt.linkPath, pty->SlavePath())) {
        return 1;
    }
    std::cout << pty->SlavePath() << std::endl;

    int rc = Serve(opt, engine, log, *pty, sigFd);
    if (!opt.linkPath.empty()) {
        RemoveLink(opt.linkPath, pty->SlavePath());
    }
    if (!opt.savePath.empty()) {
        if (std::string why = zrsim::SaveSettingsFile(*model, opt.savePath); !why.empty()) {
            std::fprintf(stderr, "zrsim: %s\n", why.c_str());
            rc = 1;
        }
    }
    return rc;
}
