// Runs the zrsim executable on a pseudo-terminal and talks to it through the slave device.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "HostDevice.h"
#include "WireHelpers.h"
#include "ZrsimChild.h"

using namespace simtest;

namespace {

class ZrsimProcess : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zrsim-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        unlink((dir + "/cam").c_str());
        unlink((dir + "/frames.log").c_str());
        rmdir(dir.c_str());
    }

    std::string dir;
};

} // namespace

TEST_F(ZrsimProcess, ServesTheCameraOnAPtyAndCleansUpOnSigterm) {
    const std::string link = dir + "/cam";
    const std::string logPath = dir + "/frames.log";
    zrtest::ZrsimChild zrsim(ZRSIM_PATH, {"--serial", "12X34567", "--link", link, "--log", logPath,
                                          "--exit-with-parent"});
    ASSERT_GT(zrsim.Pid(), 0);
    const std::string slave = zrsim.DevicePath();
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

    EXPECT_EQ(zrsim.Stop(), 0);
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
        {"--serial", "123456"},  {"--vendor", std::string(17, 'V')},
        {"--firmware", "10000"}, {"--factory-polls", "-1"},
        {"--no-such-option"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0]);
        zrtest::ZrsimChild c(ZRSIM_PATH, args);
        ASSERT_GT(c.Pid(), 0);
        EXPECT_EQ(c.DevicePath(), "") << "no device must be announced";
        EXPECT_NE(c.Wait(), 0);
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
    zrtest::ZrsimChild zrsim(
        ZRSIM_PATH, {"--baud", std::to_string(kBaud), "--delay", "5", "--exit-with-parent"});
    ASSERT_GT(zrsim.Pid(), 0);
    const int fd = OpenRaw(zrsim.DevicePath());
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
