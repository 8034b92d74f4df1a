// The one way to reach a camera: a channel's open and the reasons of a
// failure, the stable alias of a serial device, and the simulated camera.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "CameraData.h"
#include "Channel.h"
#include "OwnPortLocks.h"
#include "PortList.h"
#include "PtyCamera.h"
#include "RecordingUi.h"
#include "SimulatedCamera.h"
#include "TempDir.h"

namespace {

namespace fs = std::filesystem;
using Outcome = zr::ChannelOpenResult::Outcome;

using zrtest::TempDir;

// One variable of the simulated camera's library set for a test.
class ScopedEnv {
public:
    // The variable is overwritten on entry and removed on exit, not restored to any earlier value.
    // The name pointer must outlive the object, so a string literal is used.
    ScopedEnv(const char* name, const char* value) : m_name(name) { ::setenv(name, value, 1); }
    ~ScopedEnv() { ::unsetenv(m_name); }

private:
    const char* m_name;
};

// A COM number outside 1 to 10 gives COMM_BAD_PORT_NUMBER; every other case here gives
// COMM_CANNOT_OPEN.
TEST(Channel, SerialDeviceThatDoesNotOpenSaysWhy) {
    const struct {
        const char* name;
        zr::Channel channel;
        int status;
        std::string reason;
    } cases[] = {
        {"missing device", zr::Channel::Serial("/nonexistent/ttyUSB9", 9600), COMM_CANNOT_OPEN,
         "/nonexistent/ttyUSB9 does not exist (look in the list)."},
        {"not a serial device", zr::Channel::Serial("/dev/null", 9600), COMM_CANNOT_OPEN,
         "/dev/null is not a serial device."},
        {"no device", zr::Channel::Serial("", 9600), COMM_CANNOT_OPEN,
         "no serial device was named."},
        {"COM port beyond the ten", zr::Channel::ComPort(11, 9600), COMM_BAD_PORT_NUMBER,
         "COM11 is not one of COM1 to COM10."},
    };
    for (const auto& c : cases) {
        zrtest::RecordingUi ui;
        CCameraData camera;
        const zr::ChannelOpenResult result =
            zr::OpenChannel(camera, c.channel, {"look in the list"});
        EXPECT_EQ(result.outcome, Outcome::PortFailed) << c.name;
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_EQ(camera.GetStatus(), c.status) << c.name;
        EXPECT_EQ(result.statusText, CCommStatus::FormatErrorText(c.status)) << c.name;
        EXPECT_EQ(result.reason, c.reason) << c.name;
        // Message() is the status text and the reason joined by a newline.
        EXPECT_EQ(result.Message(), result.statusText + "\n" + c.reason) << c.name;
        EXPECT_FALSE(camera.IsPortOpen()) << c.name;
        EXPECT_TRUE(ui.messages.empty()) << c.name << ": the open shows nothing itself";
    }
}

// /proc/self/comm holds this process's name, which is what the in-use reason is expected to
// contain.
std::string OwnProcessName() {
    std::ifstream in("/proc/self/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

// A device another camera object holds is named with the holder's process.
TEST(Channel, DeviceInUseNamesTheHolder) {
    // Holder and camera both live in this process, so the reason names this test's own name and
    // pid.
    zrsim::PtyCamera sim;
    CCameraData holder, camera;
    ASSERT_TRUE(zr::OpenChannel(holder, zr::Channel::Serial(sim.DevicePath(), 9600)).Opened());
    const zr::ChannelOpenResult result =
        zr::OpenChannel(camera, zr::Channel::Serial(sim.DevicePath(), 9600));
    EXPECT_EQ(result.outcome, Outcome::PortFailed);
    EXPECT_EQ(result.reason, sim.DevicePath() + " is in use by " + OwnProcessName() + " (process " +
                                 std::to_string(::getpid()) + ").");
}

// The camera answers over the channel, and its stable alias is the by-id
// link that points to the device when it opens.
TEST(Channel, SerialDeviceOpensWithItsStableAlias) {
    // One link points to /dev/null and another points to the simulated device. Only the link that
    // leads to the device opened may become its alias.
    zrsim::PtyCamera sim;
    TempDir dir{"channel-test"};
    const fs::path byId = dir.Path() / "by-id";
    fs::create_directories(byId);
    fs::create_symlink("/dev/null", byId / "usb-Other_Adapter-if00-port0");
    fs::create_symlink(sim.DevicePath(), byId / "usb-ZR_Camera_0001-if00-port0");

    zr::ChannelOpenOptions options;
    options.serialByIdDir = byId.string();
    CCameraData camera;
    const zr::ChannelOpenResult result =
        zr::OpenChannel(camera, zr::Channel::Serial(sim.DevicePath(), 115200), options);
    ASSERT_TRUE(result.Opened()) << result.Message();
    EXPECT_EQ(result.where, sim.DevicePath());
    EXPECT_EQ(result.channel.stableAlias, (byId / "usb-ZR_Camera_0001-if00-port0").string());
    EXPECT_EQ(result.channel.baud, 115200);
    EXPECT_EQ(camera.m_nBaudRate, 115200);
    // A read that is not negative shows the camera answered at the new rate.
    EXPECT_GE(camera.ReadParam(PI_BLACK_LEVEL), 0);
}

TEST(Channel, StableAliasOfADevice) {
    TempDir dir{"channel-test"};
    const fs::path byId = dir.Path() / "by-id";
    fs::create_directories(byId);
    std::ofstream(dir.Path() / "ttyUSB0").put('x');
    std::ofstream(dir.Path() / "ttyUSB1").put('x');
    fs::create_symlink("../ttyUSB0", byId / "usb-B-port0");
    // Both links point to ttyUSB0. usb-B was made first, yet usb-A is expected because it comes
    // first by name.
    fs::create_symlink("../ttyUSB0", byId / "usb-A-port0");
    const struct {
        const char* name;
        fs::path device;
        std::string alias;
    } cases[] = {
        {"two links: the first by name", dir.Path() / "ttyUSB0", (byId / "usb-A-port0").string()},
        {"no link", dir.Path() / "ttyUSB1", ""},
        {"the link itself", byId / "usb-B-port0", (byId / "usb-B-port0").string()},
        {"missing device", dir.Path() / "ttyUSB7", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zr::StableSerialAlias(c.device.string(), byId.string()), c.alias) << c.name;
    // A by-id folder that does not exist gives no alias.
    EXPECT_EQ(
        zr::StableSerialAlias((dir.Path() / "ttyUSB0").string(), (dir.Path() / "none").string()),
        "");
}

TEST(Channel, ComPortOpensTheMappedDevice) {
    zrsim::PtyCamera sim;
    // The COM7 mapping is saved and put back right after the open, before any ASSERT can leave the
    // test with it changed.
    const std::string before = CCommPort::PortDevice(7);
    CCommPort::SetPortDevice(7, sim.DevicePath());
    CCameraData camera;
    const zr::ChannelOpenResult result = zr::OpenChannel(camera, zr::Channel::ComPort(7, 9600));
    CCommPort::SetPortDevice(7, before);
    ASSERT_TRUE(result.Opened()) << result.Message();
    EXPECT_EQ(result.where, sim.DevicePath());
    EXPECT_EQ(camera.m_nPort, 7);
}

TEST(Channel, CameraLinkFailures) {
    {
        CCameraData camera;
        const zr::ChannelOpenResult result =
            zr::OpenChannel(camera, zr::Channel::CameraLink("/nonexistent/libzrboard.so"));
        EXPECT_EQ(result.outcome, Outcome::PortFailed);
        EXPECT_EQ(result.status, COMM_CANNOT_OPEN);
        // rfind with position 0 is a prefix test. After the prefix, only the final period of the
        // reason is checked.
        EXPECT_EQ(result.reason.rfind(
                      "cannot use the serial library \"/nonexistent/libzrboard.so\": ", 0),
                  0u)
            << result.reason;
        EXPECT_TRUE(result.reason.ends_with(".")) << result.reason;
    }
    {
        // The simulated board has two serial ports: the index reaches its
        // clSerialInit, which refuses port 2.
        zrtest::RecordingUi ui;
        CCameraData camera;
        const zr::ChannelOpenResult result =
            zr::OpenChannel(camera, zr::Channel::CameraLink(ZR_CLSERSIM_PATH, 2));
        // A failed board open, unlike a serial failure, also puts one "Board Open Error" message
        // on the UI.
        EXPECT_EQ(result.outcome, Outcome::BoardFailed);
        EXPECT_FALSE(camera.IsCameraLinkOpen());
        EXPECT_EQ(result.reason,
                  std::string(ZR_CLSERSIM_PATH) + ": the board's serial port 2 did not open.");
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "Board Open Error");
    }
    {
        // An unusable setting makes the simulated board's clSerialInit fail.
        ScopedEnv env("ZRSIM_FACTORY_POLLS", "not-a-number");
        zrtest::RecordingUi ui;
        CCameraData camera;
        const zr::ChannelOpenResult result =
            zr::OpenChannel(camera, zr::Channel::CameraLink(ZR_CLSERSIM_PATH));
        EXPECT_EQ(result.outcome, Outcome::BoardFailed);
        EXPECT_EQ(result.status, COMM_NOT_OPEN);
        EXPECT_EQ(result.reason,
                  std::string(ZR_CLSERSIM_PATH) + ": the board's serial port did not open.");
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "Board Open Error");
    }
}

TEST(Channel, CameraLinkOpens) {
    CCameraData camera;
    const zr::ChannelOpenResult result =
        zr::OpenChannel(camera, zr::Channel::CameraLink(ZR_CLSERSIM_PATH));
    ASSERT_TRUE(result.Opened()) << result.Message();
    EXPECT_EQ(result.where, ZR_CLSERSIM_PATH);
    EXPECT_TRUE(camera.IsCameraLinkOpen());
    EXPECT_GE(camera.ReadParam(PI_BLACK_LEVEL), 0);
}

// The simulated camera runs as long as its starter's object lives and is
// reached over the channel it hands out; two are two cameras.
TEST(Channel, SimulatedCameraIsStartedAndReached) {
    // Each call starts a separate camera. Reach() with no argument is expected to open at the
    // default rate, and Reach(115200) at 115200.
    std::unique_ptr<zr::SimulatedCamera> one = zr::StartSimulatedCamera();
    std::unique_ptr<zr::SimulatedCamera> two = zr::StartSimulatedCamera();
    CCameraData first, second;
    zr::ChannelOpenResult a = zr::OpenChannel(first, one->Reach());
    zr::ChannelOpenResult b = zr::OpenChannel(second, two->Reach(115200));
    ASSERT_TRUE(a.Opened()) << a.Message();
    ASSERT_TRUE(b.Opened()) << b.Message();
    EXPECT_EQ(a.channel.kind, zr::Channel::Kind::Serial);
    EXPECT_EQ(a.where, one->Reach().device);
    EXPECT_NE(a.where, b.where);
    EXPECT_EQ(second.m_nBaudRate, 115200);
    // The first camera's write does not reach the second: the second still reads 128 for the same
    // parameter.
    EXPECT_EQ(first.WriteParam(PI_BLACK_LEVEL, 10), 1);
    EXPECT_GE(second.ReadParam(PI_BLACK_LEVEL), 0);
    EXPECT_EQ(second.GetValue(PI_BLACK_LEVEL, false), 128);
    // One stopping leaves the other running.
    first.Close();
    one.reset();
    EXPECT_GE(second.ReadParam(PI_BLACK_LEVEL), 0);
}

} // namespace
