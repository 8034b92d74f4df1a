// Runs the zrsim executable on a pseudo-terminal and talks to it through the slave device.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "WireHelpers.h"

using namespace simtest;

namespace {

// Only a guard against hanging the test run; nothing here measures time.
constexpr int kGuardMs = 5000;

struct Child {
    pid_t pid = -1;
    int out = -1; // its standard output
};

Child Spawn(const std::vector<std::string>& args) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(ZRSIM_PATH));
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        execv(ZRSIM_PATH, argv.data());
        _exit(127);
    }
    close(pipeFds[1]);
    return {pid, pipeFds[0]};
}

// Up to n bytes, or fewer when the guard runs out or the other side closes.
Bytes ReadUpTo(int fd, std::size_t n) {
    Bytes got;
    while (got.size() < n) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, kGuardMs) <= 0) {
            break;
        }
        std::uint8_t buf[64];
        const ssize_t r = read(fd, buf, std::min(sizeof buf, n - got.size()));
        if (r <= 0) {
            break;
        }
        got.insert(got.end(), buf, buf + r);
    }
    return got;
}

std::string ReadLine(int fd) {
    std::string line;
    for (;;) {
        const Bytes b = ReadUpTo(fd, 1);
        if (b.empty() || b[0] == '\n') {
            return line;
        }
        line += static_cast<char>(b[0]);
    }
}

int WaitExit(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int OpenRaw(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd >= 0) {
        termios t{};
        tcgetattr(fd, &t);
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
    }
    return fd;
}

void Write(int fd, const Bytes& b) {
    ASSERT_EQ(write(fd, b.data(), b.size()), static_cast<ssize_t>(b.size()));
}

class ZrsimProcess : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zrsim-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        if (child.pid > 0) {
            kill(child.pid, SIGKILL);
            waitpid(child.pid, nullptr, 0);
        }
        if (child.out >= 0) {
            close(child.out);
        }
        unlink((dir + "/cam").c_str());
        unlink((dir + "/frames.log").c_str());
        rmdir(dir.c_str());
    }

    std::string dir;
    Child child;
};

} // namespace

TEST_F(ZrsimProcess, ServesTheCameraOnAPtyAndCleansUpOnSigterm) {
    const std::string link = dir + "/cam";
    const std::string logPath = dir + "/frames.log";
    child = Spawn({"--serial", "12X34567", "--link", link, "--log", logPath, "--exit-with-parent"});
    ASSERT_GT(child.pid, 0);
    const std::string slave = ReadLine(child.out);
    ASSERT_EQ(slave.rfind("/dev/pts/", 0), 0u) << slave;

    char target[256] = {};
    ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(slave, target);

    int fd = OpenRaw(link);
    ASSERT_GE(fd, 0);
    Write(fd, {kEnq});
    EXPECT_EQ(ReadUpTo(fd, 1), Bytes{kAck});
    // INFO 0x13 holds the last two characters of the serial number.
    Write(fd, Framed("01FF9013000000"));
    EXPECT_EQ(ReadUpTo(fd, 11), Cat({Bytes{kAck}, Framed("363700")}));
    Write(fd, {kAck});

    // A client may close and reopen the device.
    close(fd);
    fd = OpenRaw(slave);
    ASSERT_GE(fd, 0);
    Write(fd, {kEnq});
    EXPECT_EQ(ReadUpTo(fd, 1), Bytes{kAck});
    close(fd);

    ASSERT_EQ(kill(child.pid, SIGTERM), 0);
    EXPECT_EQ(WaitExit(child.pid), 0);
    child.pid = -1;
    struct stat st {};
    EXPECT_NE(lstat(link.c_str(), &st), 0) << "link must be removed on exit";

    std::ifstream logFile(logPath);
    std::stringstream log;
    log << logFile.rdbuf();
    EXPECT_NE(log.str().find("host>cam <STX>01FF9013000000<ETX>"), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("cam>host <STX>363700<ETX>"), std::string::npos) << log.str();
}

TEST_F(ZrsimProcess, RefusesUnusableOptions) {
    const std::vector<std::vector<std::string>> cases = {
        {"--serial", "123456"}, {"--vendor", std::string(17, 'V')},
        {"--version", "10000"}, {"--factory-polls", "-1"},
        {"--no-such-option"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0]);
        Child c = Spawn(args);
        ASSERT_GT(c.pid, 0);
        EXPECT_EQ(ReadLine(c.out), "") << "no device must be announced";
        EXPECT_NE(WaitExit(c.pid), 0);
        close(c.out);
    }
}

// On a serial line the camera hears a byte only once it has crossed the line, and can
// answer only after the last byte of a frame and its turnaround delay; its answer then
// takes the line's time too. So no answer may arrive sooner than the wire time of the
// bytes both ways plus the delay. Only this lower bound is checked: a busy machine
// makes answers later, never earlier.
TEST_F(ZrsimProcess, AnswersNoSoonerThanTheLineCarriesBothWays) {
    constexpr long long kBaud = 4800;
    constexpr std::chrono::nanoseconds kByte{10LL * 1000000000LL / kBaud};
    constexpr std::chrono::milliseconds kDelay{5};
    child = Spawn({"--baud", std::to_string(kBaud), "--delay", "5", "--exit-with-parent"});
    ASSERT_GT(child.pid, 0);
    const int fd = OpenRaw(ReadLine(child.out));
    ASSERT_GE(fd, 0);

    struct Exchange {
        const char* what;
        Bytes sent;
        Bytes answer;
    };
    // INFO 0x13: "7", the last character of the default serial number 1234567.
    const Bytes reply = Framed("370000");
    const Exchange exchanges[] = {
        {"ENQ", {kEnq}, {kAck}},
        {"read frame", Framed("01FF9013000000"), Cat({Bytes{kAck}, reply})},
        {"NAK", {kNak}, reply},
    };
    for (const Exchange& e : exchanges) {
        SCOPED_TRACE(e.what);
        const auto start = std::chrono::steady_clock::now();
        Write(fd, e.sent);
        EXPECT_EQ(ReadUpTo(fd, e.answer.size()), e.answer);
        const auto took = std::chrono::steady_clock::now() - start;
        const auto wire = kDelay + static_cast<long long>(e.sent.size() + e.answer.size()) * kByte;
        EXPECT_GE(took, wire) << "answered after "
                              << std::chrono::duration_cast<std::chrono::microseconds>(took).count()
                              << " us";
    }
    Write(fd, {kAck});
    close(fd);
}
