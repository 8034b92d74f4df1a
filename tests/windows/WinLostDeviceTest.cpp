// A port that goes away under an open camera object (run under Wine): the
// errors with which a Windows driver says so, from the calls that meet them
// first, and the check before the next operation, which opens the port again
// and finds the same camera. The simulated camera answers on the far end of
// a null-modem cable (ZR_TEST_NULL_MODEM).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ComPort.h"
#include "SerialLineCamera.h"
#include "WatchedCamera.h"

// Last: it brings in <windows.h>, whose macros would meet the names above.
#include "win/SerialLineCalls.h"

namespace {

using Outcome = zr::ChannelCheck::Outcome;

// The simulated camera on the cable and a camera object on the other end.
struct Station {
    zrtest::SerialLineCamera sim{zrtest::WithSerial("1000001")};
    zrtest::WatchedCamera watched{sim.DevicePath()};
    CCameraData& camera = watched.camera;
};

// What the replaced calls fail with.
DWORD g_error = 0;

BOOL WINAPI FailingReadFile(HANDLE, LPVOID, DWORD, LPDWORD got, LPOVERLAPPED) {
    *got = 0;
    SetLastError(g_error);
    return FALSE;
}

BOOL WINAPI FailingWriteFile(HANDLE, LPCVOID, DWORD, LPDWORD written, LPOVERLAPPED) {
    *written = 0;
    SetLastError(g_error);
    return FALSE;
}

// A write that fails for a reason of its own, which the error mask tells.
BOOL WINAPI AbortedWriteFile(HANDLE, LPCVOID, DWORD, LPDWORD written, LPOVERLAPPED) {
    *written = 0;
    SetLastError(ERROR_OPERATION_ABORTED);
    return FALSE;
}

BOOL WINAPI FailingClearCommError(HANDLE, LPDWORD, LPCOMSTAT) {
    SetLastError(g_error);
    return FALSE;
}

BOOL WINAPI FailingSetCommTimeouts(HANDLE, LPCOMMTIMEOUTS) {
    SetLastError(g_error);
    return FALSE;
}

BOOL WINAPI FailingPurgeComm(HANDLE, DWORD) {
    SetLastError(g_error);
    return FALSE;
}

// The system's calls come back after every test, whatever it replaced.
class WinLostDevice : public ::testing::Test {
protected:
    void TearDown() override { zr::SerialCalls().Restore(); }
};

TEST_F(WinLostDevice, DeviceGoneInAnExchangeIsLostAndTheCheckReopensIt) {
    const struct {
        const char* name;
        void (*install)(zr::SerialLineCalls&);
    } calls[] = {
        {"ReadFile", [](zr::SerialLineCalls& c) { c.readFile = FailingReadFile; }},
        {"ClearCommError",
         [](zr::SerialLineCalls& c) { c.clearCommError = FailingClearCommError; }},
    };
    const struct {
        const char* name;
        DWORD error;
    } errors[] = {
        {"ERROR_DEVICE_REMOVED", ERROR_DEVICE_REMOVED},
        {"ERROR_BAD_COMMAND", ERROR_BAD_COMMAND},
        {"ERROR_ACCESS_DENIED", ERROR_ACCESS_DENIED},
    };
    for (const auto& call : calls) {
        for (const auto& error : errors) {
            SCOPED_TRACE(std::string(call.name) + " fails with " + error.name);
            Station s;
            ASSERT_TRUE(s.watched.opened.Opened()) << s.watched.opened.Message();
            ASSERT_TRUE(s.watched.ReadSerial()) << s.camera.GetErrorText();

            g_error = error.error;
            call.install(zr::SerialCalls());
            EXPECT_LT(s.camera.ReadParam(PI_BLACK_LEVEL), 0);
            EXPECT_TRUE(s.camera.IsDeviceLost());
            EXPECT_EQ(s.camera.GetStatus(), COMM_IO_ERROR);
            EXPECT_TRUE(s.camera.IsInDoubt());

            // The device is back.
            zr::SerialCalls().Restore();
            const zr::ChannelCheck check = s.watched.watch.Check();
            EXPECT_EQ(check.outcome, Outcome::SameCamera) << check.message;
            EXPECT_FALSE(s.camera.IsDeviceLost());
            EXPECT_FALSE(s.camera.IsInDoubt());
            EXPECT_GE(s.camera.ReadParam(PI_BLACK_LEVEL), 0) << s.camera.GetErrorText();
        }
    }
}

// Each call on the handle that can meet a device gone: the transfer reports
// it, or the next one when the call cannot report it itself (a purge, reading
// the error mask).
TEST_F(WinLostDevice, EveryCallThatSaysGoneLosesTheDevice) {
    using Calls = zr::SerialLineCalls;
    const auto read = [](CCommPort& port) {
        char byte = 0;
        return port.Read(&byte, 1, 100);
    };
    const auto write = [](CCommPort& port) { return port.Write("\x05", 1, 100); };
    const auto purgeThenWrite = [](CCommPort& port) {
        EXPECT_EQ(port.Purge(PURGE_TXCLEAR | PURGE_RXCLEAR), -COMM_PURGE_FAILED);
        return port.Write("\x05", 1, 100);
    };
    const struct {
        const char* name;
        void (*install)(Calls&);
        std::function<int(CCommPort&)> transfer;
    } cases[] = {
        {"WriteFile", [](Calls& c) { c.writeFile = FailingWriteFile; }, write},
        {"error mask before a read", [](Calls& c) { c.clearCommError = FailingClearCommError; },
         read},
        {"error mask after a failed write",
         [](Calls& c) {
             c.writeFile = AbortedWriteFile;
             c.clearCommError = FailingClearCommError;
         },
         write},
        {"error mask in a purge", [](Calls& c) { c.clearCommError = FailingClearCommError; },
         purgeThenWrite},
        {"PurgeComm", [](Calls& c) { c.purgeComm = FailingPurgeComm; }, purgeThenWrite},
        {"SetCommTimeouts", [](Calls& c) { c.setCommTimeouts = FailingSetCommTimeouts; }, read},
    };
    const zrtest::NullModemPair pair = zrtest::NullModemPair::FromEnvironment();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CCommPort port;
        ASSERT_EQ(port.OpenDevice(zrtest::ComDevice(pair.hostPort), 9600, 8, ONESTOPBIT, NOPARITY),
                  0);
        g_error = ERROR_DEVICE_REMOVED;
        c.install(zr::SerialCalls());
        EXPECT_EQ(c.transfer(port), -COMM_IO_ERROR);
        EXPECT_TRUE(port.IsDeviceLost());
        zr::SerialCalls().Restore();
    }
}

// Not every failure means the device has gone: the exchange goes on.
TEST_F(WinLostDevice, OtherErrorMaskFailureLeavesTheDevice) {
    Station s;
    ASSERT_TRUE(s.watched.opened.Opened()) << s.watched.opened.Message();
    g_error = ERROR_OPERATION_ABORTED;
    zr::SerialCalls().clearCommError = FailingClearCommError;
    EXPECT_GE(s.camera.ReadParam(PI_BLACK_LEVEL), 0) << s.camera.GetErrorText();
    EXPECT_FALSE(s.camera.IsDeviceLost());
    EXPECT_FALSE(s.camera.IsInDoubt());
}

// End to end as far as Wine shows it: the cable is pulled out of the open
// port (its pseudo-terminal hangs up) and plugged in again. Wine then answers
// ClearCommError and WriteFile with ERROR_NOT_READY (ReadFile just times out).
TEST_F(WinLostDevice, PulledCableIsLostAndTheCheckReopensThePort) {
    Station s;
    ASSERT_TRUE(s.watched.opened.Opened()) << s.watched.opened.Message();
    ASSERT_TRUE(s.watched.ReadSerial()) << s.camera.GetErrorText();

    zrtest::ReplugCable(zrtest::NullModemPair::FromEnvironment().hostPort);
    EXPECT_LT(s.camera.ReadParam(PI_BLACK_LEVEL), 0);
    EXPECT_TRUE(s.camera.IsDeviceLost());
    EXPECT_EQ(s.camera.GetStatus(), COMM_IO_ERROR);
    EXPECT_TRUE(s.camera.IsInDoubt());

    const zr::ChannelCheck check = s.watched.watch.Check();
    EXPECT_EQ(check.outcome, Outcome::SameCamera) << check.message;
    EXPECT_FALSE(s.camera.IsDeviceLost());
    EXPECT_GE(s.camera.ReadParam(PI_BLACK_LEVEL), 0) << s.camera.GetErrorText();
}

} // namespace
