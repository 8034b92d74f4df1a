// The RS-232C path on Windows (run under Wine): how COM ports are named and
// refused, the read deadline, purging, and whole exchanges with the simulated
// camera. The far end is either one port of a null-modem pair
// (ZR_TEST_NULL_MODEM="HOST,PEER") or zrsim on a COM port (ZR_TEST_SIM_PORT).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CameraData.h"
#include "ComPort.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

int SimPort() {
    const char* v = std::getenv("ZR_TEST_SIM_PORT");
    return v ? std::atoi(v) : 0;
}

// ---------------------------------------------------------------------------
// Opening: no peer needed.

TEST(WinPortOpen, PortZeroIsTheDeviceCom0AndDoesNotOpen) {
    CCommPort port;
    EXPECT_EQ(port.Open(0, 9600, 8, zr::ONESTOPBIT, zr::NOPARITY), -COMM_CANNOT_OPEN);
    EXPECT_EQ(port.LastDevice(), "\\\\.\\COM0");
    EXPECT_FALSE(port.IsPortOpen());
}

// Devices that are not serial ports: a COM number mapped to nothing, a
// disk file, a name that does not exist.
TEST(WinPortOpen, WhatIsNoPortIsRefusedWithStatus4) {
    const struct {
        const char* device;
        std::vector<zr::SerialOpenError> accepted;
    } cases[] = {
        {"\\\\.\\COM9", {zr::SerialOpenError::NotFound, zr::SerialOpenError::NotATerminal}},
        {"C:\\windows\\win.ini", {zr::SerialOpenError::NotATerminal}},
        {"\\\\.\\NoSuchPort", {zr::SerialOpenError::NotFound}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        CCommPort port;
        EXPECT_EQ(port.OpenDevice(c.device, 9600, 8, zr::ONESTOPBIT, zr::NOPARITY),
                  -COMM_CANNOT_OPEN);
        EXPECT_FALSE(port.IsPortOpen());
        EXPECT_EQ(port.GetStatus(), COMM_CANNOT_OPEN);
        EXPECT_NE(std::find(c.accepted.begin(), c.accepted.end(), port.LastOpenError()),
                  c.accepted.end())
            << "open error " << static_cast<int>(port.LastOpenError());
    }
}

// ---------------------------------------------------------------------------
// Byte transport against the far end of a null-modem cable.

class WinPortLine : public ::testing::Test {
protected:
    void SetUp() override {
        zrtest::NullModemPair pair = zrtest::NullModemPair::FromEnvironment();
        far = std::make_unique<zrtest::ComPort>(zrtest::ComDevice(pair.peerPort), 20ms, 2s);
        zrtest::ComPort::PurgeDevice(zrtest::ComDevice(pair.hostPort));
        ASSERT_EQ(port.OpenDevice(zrtest::ComDevice(pair.hostPort), 115200, 8, zr::ONESTOPBIT,
                                  zr::NOPARITY),
                  0);
        ASSERT_TRUE(port.IsPortOpen());
    }

    void FarSends(const std::string& text) {
        ASSERT_EQ(far->Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                  text.size());
    }

    // Collects what reaches the far end until `count` bytes or 2 s.
    std::string FarReceives(std::size_t count) {
        std::string got;
        auto until = Clock::now() + 2s;
        std::uint8_t byte = 0;
        while (got.size() < count && Clock::now() < until) {
            if (far->ReadByte(byte))
                got.push_back(static_cast<char>(byte));
        }
        return got;
    }

    // Lets bytes the far end sent cross the cable into the port's queue.
    static void LetArrive() { std::this_thread::sleep_for(200ms); }

    std::unique_ptr<zrtest::ComPort> far;
    CCommPort port;
};

TEST_F(WinPortLine, WriteReachesTheFarEnd) {
    EXPECT_EQ(port.Write("\x05hello\x03", 7, 1000), 7);
    EXPECT_EQ(FarReceives(7), "\x05hello\x03");
}

TEST_F(WinPortLine, ReadReturnsAsSoonAsTheCountHasArrived) {
    std::thread sender([this] {
        std::this_thread::sleep_for(100ms);
        FarSends("0123");
        std::this_thread::sleep_for(100ms);
        FarSends("45678");
    });
    char buffer[10] = {};
    auto start = Clock::now();
    int n = port.Read(buffer, 9, 1000);
    long long elapsed = MsSince(start);
    sender.join();
    EXPECT_EQ(n, 9);
    EXPECT_EQ(std::string(buffer, 9), "012345678");
    // The deadline is 9 s; a read that waited it out instead of returning
    // with the last byte would take that long.
    EXPECT_LT(elapsed, 5000);
}

// count x time-out: 9 bytes at 60 ms each may take 540 ms, and the read must
// not give up before that although nothing arrives.
TEST_F(WinPortLine, SilenceRunsTheWholeDeadlineThenTimesOut) {
    char buffer[9];
    auto start = Clock::now();
    EXPECT_EQ(port.Read(buffer, 9, 60), -COMM_TIMEOUT);
    EXPECT_GE(MsSince(start), 540 - 20); // the platform tick is coarse
    EXPECT_EQ(port.GetStatus(), COMM_TIMEOUT);
}

// Four of nine bytes: a time-out, and the four are not reported.
TEST_F(WinPortLine, ShortReadIsATimeOut) {
    FarSends("abcd");
    LetArrive();
    char buffer[9];
    EXPECT_EQ(port.Read(buffer, 9, 30), -COMM_TIMEOUT);
    EXPECT_EQ(port.GetStatus(), COMM_TIMEOUT);
}

TEST_F(WinPortLine, PurgeDropsWhatHasArrived) {
    struct Case {
        bool purge;
        int expected;
    } cases[] = {{false, 1}, {true, -COMM_TIMEOUT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.purge ? "purged" : "kept");
        FarSends("\x06");
        LetArrive();
        if (c.purge) {
            ASSERT_EQ(port.Purge(zr::PURGE_RXCLEAR), 0);
        }
        char byte = 0;
        EXPECT_EQ(port.Read(&byte, 1, 100), c.expected);
        if (c.expected == 1) {
            EXPECT_EQ(byte, '\x06');
        }
    }
}

// The frame protocol purges both queues before every frame, right after the
// ACK that ended the previous read: a completed write must not be taken back.
TEST_F(WinPortLine, PurgeKeepsWhatACompletedWriteHandedOver) {
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(port.Write("\x06", 1, 1000), 1);
        ASSERT_EQ(port.Purge(zr::PURGE_TXCLEAR | zr::PURGE_RXCLEAR), 0);
    }
    EXPECT_EQ(FarReceives(20), std::string(20, '\x06'));
}

TEST_F(WinPortLine, ClosedPortIsStatus3) {
    port.Close();
    char byte = 0;
    EXPECT_EQ(port.Read(&byte, 1, 100), -COMM_NOT_OPEN);
    EXPECT_EQ(port.Write(&byte, 1, 100), -COMM_NOT_OPEN);
    EXPECT_EQ(port.Purge(zr::PURGE_RXCLEAR), -COMM_NOT_OPEN);
}

TEST_F(WinPortLine, OpeningAnInvalidPortNumberClosesThePreviousPort) {
    EXPECT_EQ(port.Open(11, 9600, 8, zr::ONESTOPBIT, zr::NOPARITY), -COMM_BAD_PORT_NUMBER);
    EXPECT_FALSE(port.IsPortOpen());
}

// ---------------------------------------------------------------------------
// The simulated camera (zrsim) on COM ZR_TEST_SIM_PORT, through the camera
// object as the programs use it.

class WinSimCamera : public ::testing::Test {
protected:
    void SetUp() override {
        int com = SimPort();
        ASSERT_GE(com, 1) << "ZR_TEST_SIM_PORT names the COM port of zrsim";
        ASSERT_EQ(cam.OpenSerial(static_cast<unsigned>(com), 9600), 0);
    }
    CCameraData cam;
};

TEST_F(WinSimCamera, ReadsEveryReadableParameterAsShipped) {
    ASSERT_GE(cam.ReadAllParams(), 0) << cam.GetErrorText();
    for (int i = 0; i < PI_INFO_FIRST; ++i) {
        if (g_ParamDefs[i].flags & PARAM_READABLE) {
            EXPECT_EQ(cam.m_nValue[i], CCameraParams::GetDefault(i, false)) << "parameter " << i;
        }
    }
}

// One- and two-byte Common values travel in different byte orders; each must
// come back as written. The camera gets its shipped values back at the end.
TEST_F(WinSimCamera, WrittenValuesReadBack) {
    const struct {
        int index;
        int value;
    } cases[] = {{PI_TRIGGER_POLARITY, 1},
                 {PI_BLACK_LEVEL, 0x5A},
                 {PI_VARIABLE_SHUTTER, 0x1234},
                 {PI_V_START, 0x0312}};
    for (const auto& [index, value] : cases) {
        SCOPED_TRACE(CCameraParams::GetParamName(index));
        ASSERT_NE(value, CCameraParams::GetDefault(index, false));
        ASSERT_GE(cam.WriteParam(index, value), 0) << cam.GetErrorText();
        cam.SetValue(index, CCameraParams::GetDefault(index, false), false);
        ASSERT_GE(cam.ReadParam(index), 0) << cam.GetErrorText();
        EXPECT_EQ(cam.m_nValue[index], value);
        EXPECT_GE(cam.WriteParam(index, CCameraParams::GetDefault(index, false)), 0);
    }
}

} // namespace
