// The RS-232C transport on Linux: port numbers and the port-to-device
// map, exclusive open, line settings, reads and writes with their time-outs,
// a device that goes away, and the error-mask mapping.
#include <gtest/gtest.h>

#include <termios.h>

#include <atomic>
#include <string>
#include <thread>

#include "CameraComm.h"
#include "CameraData.h"
#include "PeerNames.h"
#include "RecordingUi.h"

namespace {

using namespace std::chrono_literals;

// This peer reads every byte and never answers, for tests that need no reply.
PtyPeer::Handler Silent() {
    return [](uint8_t) { return Bytes{}; };
}

// Restores a port's default device when the test ends.
struct PortMapping {
    // SetPortDevice changes a map shared by the whole process, so this guard puts the default back
    // even when an assertion ends the test early.
    PortMapping(unsigned port, const std::string& device) : m_port(port) {
        CCommPort::SetPortDevice(port, device);
    }
    // The default device of port n is /dev/ttyS(n-1), as DefaultDeviceMap checks: port 3 goes back
    // to /dev/ttyS2.
    ~PortMapping() { CCommPort::SetPortDevice(m_port, "/dev/ttyS" + std::to_string(m_port - 1)); }
    unsigned m_port;
};

TEST(Port, NothingOpenAfterConstruction) {
    CCommPort port;
    EXPECT_EQ(port.m_nPort, 0);
    EXPECT_FALSE(port.IsPortOpen());
    EXPECT_FALSE(port.IsDeviceLost());
    EXPECT_EQ(port.GetStatus(), 0);
}

TEST(Port, DefaultDeviceMap) {
    EXPECT_EQ(CCommPort::PortDevice(1), "/dev/ttyS0");
    EXPECT_EQ(CCommPort::PortDevice(10), "/dev/ttyS9");
    EXPECT_EQ(CCommPort::PortDevice(0), "");
}

TEST(Port, PortMapOpensTheMappedDevice) {
    PtyPeer peer(ScriptHandler(zrtest::AckAll()));
    PortMapping map(3, peer.Path());
    EXPECT_EQ(CCommPort::PortDevice(3), peer.Path());
    CCameraComm comm;
    // OpenSerial looks the number up in the map, so port 3 opens the pty instead of a serial
    // device.
    EXPECT_EQ(comm.OpenSerial(3, 115200), 0);
    EXPECT_TRUE(comm.IsPortOpen());
    EXPECT_EQ(comm.m_nPort, 3);
    EXPECT_EQ(comm.m_nBaudRate, 115200);
    EXPECT_EQ(comm.LastDevice(), peer.Path());
    EXPECT_EQ(comm.SendCommand("01FF0117800000"), 0);
    // The test waits until 19 bytes have reached the peer so the comparison does not race its
    // reader; the command goes out as ENQ followed by its frame.
    peer.WaitForReceived(19);
    EXPECT_EQ(Printable(peer.Received()), Printable(Concat({{kENQ}, FrameOf("01FF0117800000")})));
}

TEST(Port, PortAboveTenIsStatus2AndClosesThePreviousPort) {
    PtyPeer peer(Silent());
    PortMapping map(10, peer.Path());
    CCameraComm comm;
    ASSERT_EQ(comm.OpenSerial(10, 9600), 0);
    ASSERT_TRUE(comm.IsPortOpen());
    // Port 11 returns -2, sets status 2 and leaves the earlier port closed. In these tests a
    // failing call returns minus the status it stores.
    EXPECT_EQ(comm.OpenSerial(11, 9600), -2);
    EXPECT_EQ(comm.GetStatus(), 2);
    EXPECT_FALSE(comm.IsPortOpen());
    EXPECT_EQ(comm.m_nPort, 10);                          // the number is kept only for ports 0..10
    // 0xFFFFFFFF would be -1 as a signed int and pass under the limit; it must be rejected like
    // any port above 10.
    EXPECT_EQ(comm.Open(0xFFFFFFFFu, 9600, 8, 0, 0), -2); // unsigned compare
}

TEST(Port, Com0HasNoDevice) {
    CCameraComm comm;
    EXPECT_EQ(comm.OpenSerial(0, 9600), -4);
    EXPECT_EQ(comm.GetStatus(), 4);
    EXPECT_EQ(comm.m_nPort, 0);
    EXPECT_FALSE(comm.IsPortOpen());
}

TEST(Port, MissingDeviceIsStatus4) {
    PortMapping map(7, "/dev/does-not-exist-zr");
    CCameraComm comm;
    EXPECT_EQ(comm.OpenSerial(7, 9600), -4);
    EXPECT_EQ(comm.GetStatus(), 4);
    EXPECT_EQ(comm.m_nPort, 7);
    EXPECT_EQ(comm.LastOpenError(), zr::SerialOpenError::NotFound);
    // /dev/null exists and opens but is not a terminal; the error kind tells the two failures
    // apart while the status stays 4.
    EXPECT_EQ(comm.OpenDevice("/dev/null", 9600, 8, 0, 0), -4); // not a terminal
    EXPECT_EQ(comm.LastOpenError(), zr::SerialOpenError::NotATerminal);
    EXPECT_EQ(comm.OpenDevice("", 9600, 8, 0, 0), -4);
}

TEST(Port, SecondOpenOfAHeldPortFails) {
    PtyPeer peer(ScriptHandler(zrtest::AckAll()));
    CCameraComm first;
    CCameraComm second;
    ASSERT_EQ(first.OpenDevice(peer.Path(), 9600, 8, 0, 0), 0);
    // The open is exclusive: the second object gets status 4 with error kind Busy while the first
    // holds the pty.
    EXPECT_EQ(second.OpenDevice(peer.Path(), 9600, 8, 0, 0), -4);
    EXPECT_EQ(second.GetStatus(), 4);
    EXPECT_FALSE(second.IsPortOpen());
    EXPECT_EQ(second.LastOpenError(), zr::SerialOpenError::Busy);
    // The holder still works; once it lets go the port can be opened.
    EXPECT_EQ(first.SendCommand("00"), 0);
    EXPECT_EQ(first.Close(), 0);
    EXPECT_EQ(second.OpenDevice(peer.Path(), 9600, 8, 0, 0), 0);
    EXPECT_EQ(second.SendCommand("00"), 0);
}

TEST(Port, LineSettingsAreRaw8N1WithoutFlowControl) {
    PtyPeer peer(Silent());
    CCameraComm comm;
    // A failed OpenSerial comes first, to show it leaves nothing that blocks the next OpenDevice.
    ASSERT_EQ(comm.OpenSerial(0, 9600), -4); // COM0 first: nothing open
    ASSERT_EQ(comm.OpenDevice(peer.Path(), 115200, 8, zr::ONESTOPBIT, zr::NOPARITY), 0);
    termios tio{};
    // The attributes are read back through the peer's Keeper descriptor, so they show what the
    // port applied rather than what was asked for.
    ASSERT_EQ(tcgetattr(peer.Keeper(), &tio), 0);
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(tio.c_cflag & PARENB);
    EXPECT_FALSE(tio.c_cflag & CSTOPB);
    EXPECT_FALSE(tio.c_cflag & CRTSCTS);
    EXPECT_TRUE(tio.c_cflag & CREAD);
    EXPECT_TRUE(tio.c_cflag & CLOCAL);
    EXPECT_FALSE(tio.c_iflag & (IXON | IXOFF | IXANY));
    EXPECT_FALSE(tio.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(tio.c_oflag & OPOST);
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B115200));
    // Reopening the same device applies the new speed.
    ASSERT_EQ(comm.OpenDevice(peer.Path(), 9600, 8, zr::ONESTOPBIT, zr::NOPARITY), 0);
    ASSERT_EQ(tcgetattr(peer.Keeper(), &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B9600));
}

TEST(Port, RejectedLineSettingsLeaveThePortOpen) {
    PtyPeer peer(Silent());
    CCameraComm comm;
    // 12345 is not a speed the port accepts, so status is 5, but the device stays open.
    EXPECT_EQ(comm.OpenDevice(peer.Path(), 12345, 8, 0, 0), -5);
    EXPECT_EQ(comm.GetStatus(), 5);
    EXPECT_TRUE(comm.IsPortOpen());
}

TEST(Port, OpenClosesThePreviousPortFirst) {
    PtyPeer a(Silent());
    PtyPeer b(Silent());
    CCameraComm comm;
    ASSERT_EQ(comm.OpenDevice(a.Path(), 9600, 8, 0, 0), 0);
    ASSERT_EQ(comm.OpenDevice(b.Path(), 9600, 8, 0, 0), 0);
    // a is free again.
    CCameraComm other;
    // other can open a only because opening b closed a first; while a is held, a second open would
    // be Busy.
    EXPECT_EQ(other.OpenDevice(a.Path(), 9600, 8, 0, 0), 0);
}

TEST(Port, CloseTwice) {
    PtyPeer peer(Silent());
    CCameraComm comm;
    ASSERT_EQ(comm.OpenDevice(peer.Path(), 9600, 8, 0, 0), 0);
    EXPECT_EQ(comm.Close(), 0);
    EXPECT_FALSE(comm.IsPortOpen());
    // Closing a closed port is not an error and leaves the status at 0.
    EXPECT_EQ(comm.Close(), 0);
    EXPECT_EQ(comm.GetStatus(), 0);
}

TEST(Port, OperationsWithoutAPort) {
    CCommPort port;
    uint8_t b[4] = {1, 2, 3, 4};
    EXPECT_EQ(port.Write(b, 4, 100), -3);
    EXPECT_EQ(port.Read(b, 4, 100), -3);
    EXPECT_EQ(port.Purge(zr::PURGE_RXCLEAR), -3);
    EXPECT_EQ(port.GetStatus(), 3);
    // A count of 0 or less is checked first.
    EXPECT_EQ(port.Write(b, 0, 100), -6);
    EXPECT_EQ(port.Read(b, -1, 100), -6);
    EXPECT_EQ(port.GetStatus(), 6);
}

TEST(Port, WriteAndReadMoveBytes) {
    // The peer answers each byte with that byte plus one, so "abc" reads back as "bcd".
    PtyPeer peer([](uint8_t b) { return Bytes{static_cast<uint8_t>(b + 1)}; }); // an echo, plus one
    CCommPort port;
    ASSERT_EQ(port.OpenDevice(peer.Path(), 9600, 8, 0, 0), 0);
    const uint8_t out[3] = {'a', 'b', 'c'};
    EXPECT_EQ(port.Write(out, 3, 1000), 3);
    uint8_t in[3] = {};
    EXPECT_EQ(port.Read(in, 3, 1000), 3);
    EXPECT_EQ(std::string(in, in + 3), "bcd");
    EXPECT_EQ(port.Purge(zr::PURGE_TXCLEAR | zr::PURGE_RXCLEAR), 0);
    // The count check applies with a port open too.
    EXPECT_EQ(port.Write(out, 0, 1000), -6);
    EXPECT_EQ(port.GetStatus(), 6);
}

// The read deadline is count x time-out; a partial read is a time-out.
TEST(Port, ReadDeadlineIsCountTimesTimeout) {
    PtyPeer peer(Silent());
    CCommPort port;
    ASSERT_EQ(port.OpenDevice(peer.Path(), 9600, 8, 0, 0), 0);
    uint8_t in[4] = {};
    zrtest::Stopwatch clock;
    // 4 bytes × 100 ms gives a 400 ms deadline; the bounds allow for an early wake of a few ms and
    // for scheduling delay.
    EXPECT_EQ(port.Read(in, 4, 100), -5);
    long long ms = clock.Ms();
    EXPECT_EQ(port.GetStatus(), 5);
    EXPECT_GE(ms, 395);
    EXPECT_LT(ms, 900);

    // Two of the four bytes arrive, yet the read still waits out the whole deadline and fails with
    // -5.
    peer.Send(Bytes{'1', '2'});
    clock = zrtest::Stopwatch();
    EXPECT_EQ(port.Read(in, 4, 100), -5);
    ms = clock.Ms();
    EXPECT_GE(ms, 395);
    EXPECT_LT(ms, 900);
    EXPECT_EQ(in[0], '1'); // kept in the buffer, not reported
    EXPECT_EQ(in[1], '2');
}

TEST(Port, ErrorMaskToStatus) {
    struct M {
        uint32_t mask;
        int status;
    };
    // Each CE_ bit maps to its own status from 9 to 19. No bit, or an unmapped bit such as 0x4000,
    // gives 5, the time-out status. With every bit set the result is 12, because CE_MODE is
    // checked first.
    const M table[] = {
        {zr::CE_MODE, 12},
        {zr::CE_BREAK, 9},
        {zr::CE_FRAME, 10},
        {zr::CE_IOE, 11},
        {zr::CE_OVERRUN, 13},
        {zr::CE_RXOVER, 14},
        {zr::CE_RXPARITY, 15},
        {zr::CE_TXFULL, 16},
        {zr::CE_DNS, 17},
        {zr::CE_PTO, 18},
        {zr::CE_OOP, 19},
        {0, 5},
        {0x4000, 5},
        // The first matching bit in the mapping's order decides.
        {zr::CE_MODE | zr::CE_BREAK, 12},
        {zr::CE_BREAK | zr::CE_FRAME, 9},
        {zr::CE_FRAME | zr::CE_IOE, 10},
        {zr::CE_IOE | zr::CE_OVERRUN, 11},
        {zr::CE_OVERRUN | zr::CE_RXOVER, 13},
        {zr::CE_RXOVER | zr::CE_RXPARITY, 14},
        {zr::CE_RXPARITY | zr::CE_TXFULL, 15},
        {zr::CE_TXFULL | zr::CE_DNS, 16},
        {zr::CE_DNS | zr::CE_PTO, 17},
        {zr::CE_PTO | zr::CE_OOP, 18},
        {0xFFFFFFFFu, 12},
    };
    for (const M& m : table)
        EXPECT_EQ(CCommPort::CommErrorToStatus(m.mask), m.status) << std::hex << m.mask;
}

// ---------------------------------------------------------------------------
// A device that goes away: every exchange fails at once with status 11.

TEST(DeviceLost, BeforeTheExchange) {
    PtyPeer peer(ScriptHandler(zrtest::AckAll()));
    CCameraComm comm;
    ASSERT_EQ(comm.OpenDevice(peer.Path(), 9600, 8, 0, 0), 0);
    // HangUp closes the peer's side; the next exchange must see the loss instead of waiting out
    // its handshake time-out.
    peer.HangUp();
    zrtest::Stopwatch clock;
    EXPECT_EQ(comm.SendCommand("01FF0117800000"), -11);
    EXPECT_LT(clock.Ms(), 500);
    // Status 11 is the same status CE_IOE maps to.
    EXPECT_EQ(comm.GetStatus(), 11);
    EXPECT_TRUE(comm.IsDeviceLost());
    // And again, at once.
    clock = zrtest::Stopwatch();
    char reply[7];
    // Once the device is lost, later calls fail at once as well.
    EXPECT_EQ(comm.Transact("01FF8117000000", reply), -11);
    EXPECT_EQ(comm.GetStatus(), 11);
    EXPECT_LT(clock.Ms(), 500);
}

TEST(DeviceLost, WhileWaitingForTheHandshake) {
    PtyPeer peer(Silent());
    // The thread captures a plain pointer and hangs up the peer 200 ms in, while SendCommand is
    // waiting for the answer to ENQ.
    PtyPeer* p = &peer;
    CCameraComm comm;
    ASSERT_EQ(comm.OpenDevice(peer.Path(), 9600, 8, 0, 0), 0);
    std::thread gone([p] {
        std::this_thread::sleep_for(200ms);
        p->HangUp();
    });
    zrtest::Stopwatch clock;
    EXPECT_EQ(comm.SendCommand("01FF0117800000"), -11);
    long long ms = clock.Ms();
    // The thread is joined before the test checks what the peer received, so the hang-up has
    // finished.
    gone.join();
    EXPECT_EQ(comm.GetStatus(), 11);
    EXPECT_LT(ms, 700); // not the 1000 ms of the ENQ wait
    EXPECT_EQ(Printable(peer.Received()), "<ENQ>");
}

TEST(DeviceLost, WhileWaitingForTheFrameAck) {
    // The handler is built before the peer exists and runs on the peer's thread, so the pointer is
    // filled in after construction through an atomic.
    std::atomic<PtyPeer*> self{nullptr};
    PtyPeer peer(ScriptHandler([&self](const HostEvent& e) -> Bytes {
        if (e.kind == Kind::Enq)
            return {kACK};
        if (e.kind == Kind::Frame)
            self.load()->HangUp();
        return {};
    }));
    self = &peer;
    CCameraComm comm;
    ASSERT_EQ(comm.OpenDevice(peer.Path(), 9600, 8, 0, 0), 0);
    zrtest::Stopwatch clock;
    // These arguments produce the same frame as the text command "01FF0117800000"; 128 is 0x80.
    EXPECT_EQ(comm.WriteCommand(0x01, 0xFF, 0x01, 0x17, 0, 255, 128), -11);
    EXPECT_LT(clock.Ms(), 1000); // not the 3000 ms of the ACK wait, and no second frame
    EXPECT_EQ(comm.GetStatus(), 11);
    // Only one ENQ and one frame reached the peer: a lost device ends the write without a retry.
    EXPECT_EQ(Printable(peer.Received()), Printable(Concat({{kENQ}, FrameOf("01FF0117800000")})));
}

TEST(DeviceLost, WhileWaitingForTheReply) {
    std::atomic<PtyPeer*> self{nullptr};
    PtyPeer peer(ScriptHandler([&self](const HostEvent& e) -> Bytes {
        if (e.kind == Kind::Enq)
            return {kACK};
        if (e.kind == Kind::Frame) {
            // The frame is acknowledged and then the peer goes away, so the loss is found while
            // waiting for the reply.
            self.load()->HangUp();
            return {kACK};
        }
        return {};
    }));
    self = &peer;
    CCameraData cam;
    ASSERT_EQ(cam.OpenDevice(peer.Path(), 9600, 8, 0, 0), 0);
    zrtest::Stopwatch clock;
    EXPECT_EQ(cam.ReadParam(8), -11);
    EXPECT_LT(clock.Ms(), 1000); // not the 4000 ms of the reply wait
    EXPECT_EQ(cam.GetStatus(), 11);
    // The failed read leaves row 8 at its default, 128.
    EXPECT_EQ(cam.GetValue(8, false), 128);
    // The whole bulk read stops at once too.
    clock = zrtest::Stopwatch();
    EXPECT_EQ(cam.ReadAllParams(), -11);
    EXPECT_LT(clock.Ms(), 500);
}

TEST(DeviceLost, ReopeningStartsAfresh) {
    PtyPeer first(ScriptHandler(zrtest::AckAll()));
    PtyPeer second(ScriptHandler(zrtest::AckAll()));
    CCameraComm comm;
    ASSERT_EQ(comm.OpenDevice(first.Path(), 9600, 8, 0, 0), 0);
    first.HangUp();
    EXPECT_EQ(comm.SendCommand("00"), -11);
    // Opening a new device clears the lost state.
    ASSERT_EQ(comm.OpenDevice(second.Path(), 9600, 8, 0, 0), 0);
    EXPECT_FALSE(comm.IsDeviceLost());
    EXPECT_EQ(comm.SendCommand("00"), 0);
    EXPECT_EQ(comm.GetStatus(), 11); // nothing stores 0 again
}

TEST(DeviceLost, ShownToTheUserAsAnIoError) {
    // RecordingUi collects the messages that would be shown to the user.
    zrtest::RecordingUi ui;
    PtyPeer peer(ScriptHandler(zrtest::AckAll()));
    CCameraData cam;
    ASSERT_EQ(cam.ConnectDevice(peer.Path(), 9600), 0);
    // A successful connect shows nothing.
    EXPECT_TRUE(ui.messages.empty());
    peer.HangUp();
    EXPECT_EQ(cam.SendParam(4, 1), -11);
    // Exactly one message appears for the failed send, with the I/O error text for status 11.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "ERROR - Serial communication I/O error.");
}

} // namespace
