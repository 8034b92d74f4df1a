// The Camera Link path through the simulated board library
// libclsersim.so, a library that lacks an entry point, and a board whose
// clSerialInit fails.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "CameraComm.h"
#include "CameraData.h"
#include "CameraInfo.h"
#include "OwnPortLocks.h"
#include "PeerNames.h"
#include "RecordingUi.h"
#include "SimPeer.h"
#include "WireLog.h"

#ifndef ZR_CLSERSIM_PATH
#error "ZR_CLSERSIM_PATH must name libclsersim.so"
#endif
#ifndef ZR_CLSERSIM_NOCLOSE_PATH
#error "ZR_CLSERSIM_NOCLOSE_PATH must name libclsersim_noclose.so"
#endif

namespace {

// Sets ZRSIM_* variables for the library's clSerialInit; restores them.
class SimEnvironment {
public:
    SimEnvironment(std::initializer_list<std::pair<const char*, std::string>> vars) {
        for (const auto& [name, value] : vars) {
            const char* old = std::getenv(name);
            m_old[name] = old ? std::optional<std::string>(old) : std::nullopt;
            ::setenv(name, value.c_str(), 1);
        }
    }
    ~SimEnvironment() {
        for (const auto& [name, old] : m_old) {
            if (old)
                ::setenv(name.c_str(), old->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> m_old;
};

using zrtest::WireLog;

class CameraLink : public ::testing::Test {
protected:
    void TearDown() override {
        cam.Close();
        EXPECT_FALSE(cam.IsCameraLinkOpen());
    }
    CCameraData cam;
    WireLog wire;
};

TEST_F(CameraLink, WriteExchangeThroughTheLibrary) {
    ASSERT_EQ(cam.OpenCameraLink(ZR_CLSERSIM_PATH), 0);
    EXPECT_TRUE(cam.IsCameraLinkOpen());
    EXPECT_FALSE(cam.IsPortOpen()); // the RS-232C port is not touched
    wire.Attach(cam);
    EXPECT_EQ(cam.WriteParam(8, 100), 1);
    EXPECT_EQ(cam.GetValue(8, false), 100);
    EXPECT_EQ(Printable(wire.toCamera), Printable(Concat({{kENQ}, FrameOf("01FF0117640000")})));
    EXPECT_EQ(Printable(wire.fromCamera), "<ACK><ACK>");
    // In Camera Link mode the purge before every frame stores 3.
    EXPECT_EQ(cam.GetStatus(), 3);
}

TEST_F(CameraLink, ReadExchangeThroughTheLibrary) {
    ASSERT_EQ(cam.OpenCameraLink(ZR_CLSERSIM_PATH), 0);
    EXPECT_EQ(cam.WriteParam(8, 100), 1);
    cam.SetValue(8, 7, false);
    wire.Attach(cam);
    EXPECT_EQ(cam.ReadParam(8), 1);
    EXPECT_EQ(cam.GetValue(8, false), 100);
    EXPECT_EQ(Printable(wire.toCamera),
              Printable(Concat({{kENQ}, FrameOf("01FF8117000000"), {kACK}})));
    EXPECT_EQ(Printable(wire.fromCamera), Printable(Concat({{kACK, kACK}, FrameOf("640000")})));
    // Two-byte Common value and an INFO value.
    EXPECT_EQ(cam.WriteParam(5, 0x1234), 1);
    cam.SetValue(5, 0, false);
    EXPECT_EQ(cam.ReadParam(5), 1);
    EXPECT_EQ(cam.GetValue(5, false), 0x1234);
}

TEST_F(CameraLink, ReadAllFromTheSimulatedCamera) {
    SimEnvironment env(
        {{"ZRSIM_VENDOR", "ABC"}, {"ZRSIM_SERIAL", "12X34567"}, {"ZRSIM_VERSION", "2010"}});
    ASSERT_EQ(cam.OpenCameraLink(ZR_CLSERSIM_PATH), 0);
    for (int i = 0; i < PARAM_COUNT; ++i)
        cam.SetValue(i, -1, false);
    EXPECT_EQ(cam.ReadAllParams(), 1);
    EXPECT_EQ(cam.GetValue(5, false), 2044);
    EXPECT_EQ(cam.GetValue(8, false), 128);
    EXPECT_EQ(cam.GetValue(9, false), 16);
    EXPECT_EQ(cam.GetValue(12, false), 1024);
    EXPECT_EQ(cam.GetValue(14, false), 1280);
    EXPECT_EQ(cam.GetValue(19, false), 0x4241);
    EXPECT_EQ(cam.GetValue(20, false), 0x0043);
    EXPECT_EQ(cam.GetValue(42, false), -1); // never read
    zr::CameraInfo info = zr::DecodeCameraInfo(cam);
    EXPECT_EQ(info.vendor, "ABC");
    EXPECT_EQ(info.model, "ZR-VT300DLC");
    EXPECT_EQ(info.serial, "12X34567");
    EXPECT_EQ(info.serialDigits, 1);
    EXPECT_EQ(info.version, "2.0.1.0");
    // A second read changes nothing and still returns 1.
    EXPECT_EQ(cam.ReadAllParams(), 1);
}

TEST_F(CameraLink, BadReplyIsNakedThroughTheLibrary) {
    SimEnvironment env({{"ZRSIM_CORRUPT_REPLIES", "1"}});
    ASSERT_EQ(cam.OpenCameraLink(ZR_CLSERSIM_PATH), 0);
    wire.Attach(cam);
    EXPECT_EQ(cam.ReadParam(8), 0);
    EXPECT_EQ(Printable(wire.toCamera),
              Printable(Concat({{kENQ}, FrameOf("01FF8117000000"), {kNAK, kACK}})));
    EXPECT_EQ(cam.GetStatus(), 25);
}

// A read that gets fewer bytes than asked is a time-out, whatever the
// library's own result says; "port not opened" is for a channel that is not.
TEST_F(CameraLink, CameraThatNeverAnswersIsATimeOut) {
    // Short reads return at once, so the four ENQ waits cost nothing.
    SimEnvironment env({{"ZRSIM_IGNORE_ENQ", "4"}, {"ZRSIM_READ_WAIT", "0"}});
    zrtest::RecordingUi ui;
    ASSERT_EQ(cam.ConnectCameraLink(ZR_CLSERSIM_PATH), 0);
    EXPECT_TRUE(ui.messages.empty());
    wire.Attach(cam);
    EXPECT_EQ(cam.SendParam(8, 1), -5);
    EXPECT_EQ(Printable(wire.toCamera), "<ENQ><ENQ><ENQ><ENQ>");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "ERROR - Communication time out detected.\nCheck the connection.");
    EXPECT_EQ(cam.GetValue(8, false), 128);
}

// The camera answers the fourth NAK too; there is no purge on this channel,
// so only taking that answer in keeps it from the re-sent request.
TEST_F(CameraLink, FourthBadReplyResendsThroughTheLibrary) {
    SimEnvironment env({{"ZRSIM_CORRUPT_REPLIES", "4"}});
    ASSERT_EQ(cam.OpenCameraLink(ZR_CLSERSIM_PATH), 0);
    cam.SetValue(8, 0, false);
    wire.Attach(cam);
    EXPECT_EQ(cam.ReadParam(8), 1);
    EXPECT_EQ(cam.GetValue(8, false), 128);
    Bytes request = FrameOf("01FF8117000000");
    EXPECT_EQ(
        Printable(wire.toCamera),
        Printable(Concat({{kENQ}, request, {kNAK, kNAK, kNAK, kNAK, kENQ}, request, {kACK}})));
}

TEST_F(CameraLink, ThreeBadRepliesThenAGoodOne) {
    SimEnvironment env({{"ZRSIM_CORRUPT_REPLIES", "3"}, {"ZRSIM_READ_WAIT", "0"}});
    ASSERT_EQ(cam.OpenCameraLink(ZR_CLSERSIM_PATH), 0);
    cam.SetValue(8, 0, false);
    wire.Attach(cam);
    EXPECT_EQ(cam.ReadParam(8), 1);
    EXPECT_EQ(cam.GetValue(8, false), 128);
    EXPECT_EQ(Printable(wire.toCamera),
              Printable(Concat({{kENQ}, FrameOf("01FF8117000000"), {kNAK, kNAK, kNAK, kACK}})));
}

TEST_F(CameraLink, CountZeroIsPassedToTheLibrary) {
    ASSERT_EQ(cam.OpenCameraLink(ZR_CLSERSIM_PATH), 0);
    uint8_t b = 0;
    EXPECT_EQ(cam.Write(&b, 0, 100), 0);
    EXPECT_EQ(cam.Read(&b, 0, 100), 0);
    EXPECT_EQ(cam.GetStatus(), 0); // no status 6 in Camera Link mode
    EXPECT_EQ(cam.Purge(zr::PURGE_RXCLEAR), -3);
}

TEST_F(CameraLink, CloseTwiceClosesOnce) {
    ASSERT_EQ(cam.OpenCameraLink(ZR_CLSERSIM_PATH), 0);
    EXPECT_EQ(cam.Close(), 0);
    EXPECT_FALSE(cam.IsCameraLinkOpen());
    EXPECT_EQ(cam.Close(), 0);
    // Exchanges now fall to the unopened RS-232C path.
    EXPECT_EQ(cam.SendCommand("00"), -3);
}

TEST_F(CameraLink, MissingLibraryIsStatus4) {
    zrtest::RecordingUi ui;
    EXPECT_EQ(cam.ConnectCameraLink("/nonexistent/libclser-none.so"), -4);
    EXPECT_EQ(cam.GetStatus(), 4);
    EXPECT_FALSE(cam.IsCameraLinkOpen());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "ERROR - Can not open communciation port.");
    EXPECT_EQ(ui.messages[0].caption, "ZR-VT300DLC");
    EXPECT_EQ(cam.OpenCameraLink(""), -4);
}

TEST_F(CameraLink, LibraryMissingAnEntryPointIsNeverCalled) {
    // clSerialInit of the simulated library opens ZRSIM_LOG; if it ran, the
    // file would exist.
    std::string log = (std::filesystem::temp_directory_path() /
                       ("zr_core_noclose_" + std::to_string(::getpid()) + ".log"))
                          .string();
    std::filesystem::remove(log);
    SimEnvironment env({{"ZRSIM_LOG", log}});
    zrtest::RecordingUi ui;
    EXPECT_EQ(cam.ConnectCameraLink(ZR_CLSERSIM_NOCLOSE_PATH), -4);
    EXPECT_EQ(cam.GetStatus(), 4);
    EXPECT_FALSE(cam.IsCameraLinkOpen());
    EXPECT_FALSE(std::filesystem::exists(log)) << "clSerialInit was called";
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "ERROR - Can not open communciation port.");
    // Nothing goes through the library afterwards.
    EXPECT_EQ(cam.SendCommand("00"), -3);
    EXPECT_FALSE(std::filesystem::exists(log));
}

TEST_F(CameraLink, BoardThatDoesNotOpenShowsBoardOpenError) {
    // An unusable setting makes the simulated clSerialInit fail.
    SimEnvironment env({{"ZRSIM_FACTORY_POLLS", "not-a-number"}});
    zrtest::RecordingUi ui;
    EXPECT_EQ(cam.ConnectCameraLink(ZR_CLSERSIM_PATH), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Board Open Error");
    EXPECT_EQ(ui.messages[0].caption, "Error");
    EXPECT_EQ(ui.messages[0].icon, zr::MessageIcon::Error);
    EXPECT_FALSE(cam.IsCameraLinkOpen());
    // Every later exchange fails with status 3.
    EXPECT_EQ(cam.SendParam(8, 1), -3);
    EXPECT_EQ(cam.GetStatus(), 3);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, "ERROR - Communication port not opened.");
    EXPECT_EQ(cam.ReadParam(8), -3);
    uint8_t b = 0;
    EXPECT_EQ(cam.Write(&b, 1, 100), -3);
    EXPECT_EQ(cam.Read(&b, 1, 100), -3);
}

TEST_F(CameraLink, OpenAgainAfterClose) {
    ASSERT_EQ(cam.OpenCameraLink(ZR_CLSERSIM_PATH), 0);
    EXPECT_EQ(cam.WriteParam(8, 50), 1);
    cam.Close();
    ASSERT_EQ(cam.OpenCameraLink(ZR_CLSERSIM_PATH), 0); // a fresh simulated camera
    EXPECT_EQ(cam.ReadParam(8), 1);
    EXPECT_EQ(cam.GetValue(8, false), 128);
}

// A program that drives several cameras (a script at a production line)
// opens them on camera objects of its own: each keeps its own channel, so a
// second board reference or a serial port beside a Camera Link camera talks
// to its own camera, and closing one leaves the others open.
TEST(SeveralCameraObjects, EachHoldsItsOwnChannel) {
    CCameraData first, second, serial;
    zrtest::SimPeer sim;
    ASSERT_EQ(first.OpenCameraLink(ZR_CLSERSIM_PATH), 0);
    ASSERT_EQ(second.OpenCameraLink(ZR_CLSERSIM_PATH, 1), 0); // the board's second port
    ASSERT_EQ(serial.OpenDevice(sim.Path(), 9600, 8, zr::ONESTOPBIT, zr::NOPARITY), 0);
    EXPECT_FALSE(serial.IsCameraLinkOpen());

    EXPECT_EQ(first.WriteParam(PI_BLACK_LEVEL, 10), 1);
    EXPECT_EQ(second.WriteParam(PI_BLACK_LEVEL, 20), 1);
    EXPECT_EQ(serial.WriteParam(PI_BLACK_LEVEL, 30), 1);
    ASSERT_TRUE(second.IsCameraLinkOpen());
    EXPECT_EQ(
        sim.WithModel([](zrsim::CameraModel& m) { return m.Get(zrsim::Area::Common, 0x17)[0]; }),
        30);

    first.Close();
    EXPECT_FALSE(first.IsCameraLinkOpen());
    EXPECT_TRUE(second.IsCameraLinkOpen());
    for (auto [camera, expected] : {std::pair{&second, 20}, std::pair{&serial, 30}}) {
        camera->SetValue(PI_BLACK_LEVEL, -1, false);
        EXPECT_EQ(camera->ReadParam(PI_BLACK_LEVEL), 1);
        EXPECT_EQ(camera->GetValue(PI_BLACK_LEVEL, false), expected);
    }
    second.Close();
}

// A camera object with an interface of its own shows its messages and
// progress there and asks it for stops; the installed one hears nothing.
TEST(SeveralCameraObjects, OwnUserInterfaceTakesMessagesProgressAndStops) {
    zrtest::RecordingUi installed;
    zrtest::RecordingUi own(true, false);
    CCameraData cam;
    cam.SetUserInterface(&own);
    {
        SimEnvironment env({{"ZRSIM_FACTORY_POLLS", "not-a-number"}});
        EXPECT_EQ(cam.ConnectCameraLink(ZR_CLSERSIM_PATH), 0);
    }
    EXPECT_EQ(cam.SendParam(PI_BLACK_LEVEL, 1), -3);
    ASSERT_EQ(own.messages.size(), 2u);
    EXPECT_EQ(own.messages[0].text, "Board Open Error");
    EXPECT_EQ(own.messages[1].text, "ERROR - Communication port not opened.");
    EXPECT_EQ(own.statusTexts.size(), 1u);

    ASSERT_EQ(cam.OpenCameraLink(ZR_CLSERSIM_PATH), 0);
    own.stopAfterSteps = 2;
    EXPECT_EQ(cam.ReadAllParams(), CCameraData::STOPPED);
    EXPECT_EQ(own.progress.size(), 2u);
    EXPECT_TRUE(installed.messages.empty());
    EXPECT_TRUE(installed.statusTexts.empty());
    EXPECT_TRUE(installed.progress.empty());
    cam.Close();
}

} // namespace
