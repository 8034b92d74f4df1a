// A channel in doubt after a failed exchange: what is checked before the
// camera gets anything again, and a device that went away and came back,
// possibly under another kernel name, with another adapter behind the old one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CameraIdentity.h"
#include "OwnPortLocks.h"
#include "PtyCamera.h"
#include "RecordingUi.h"
#include "TempDir.h"
#include "WatchedCamera.h"

namespace {

namespace fs = std::filesystem;
using Outcome = zr::ChannelCheck::Outcome;

// The command texts the host sends to read the serial-number rows.
std::vector<std::string> SerialRowReads() {
    std::vector<std::string> texts;
    for (int row = PI_SERIAL_FIRST; row < PI_SERIAL_FIRST + 4; ++row) {
        const CameraParamDef& def = g_ParamDefs[row];
        char text[28];
        CCameraComm::BuildCommand(text, 0x01, 0xFF, def.readArea, def.address, def.minimum,
                                  def.maximum, 0);
        texts.emplace_back(text);
    }
    return texts;
}

using zrtest::WithSerial;

TEST(ChannelWatch, CheckReadsOnlyTheSerialNumberAndCompares) {
    const struct {
        const char* name;
        bool inDoubt;
        bool knownBefore;
        const char* serialNow;
        Outcome outcome;
        std::size_t commandsSent;
    } cases[] = {
        {"not in doubt", false, true, "1000001", Outcome::Trusted, 0},
        {"same camera", true, true, "1000001", Outcome::SameCamera, 4},
        {"another camera", true, true, "1000002", Outcome::OtherCamera, 4},
        {"nothing known to compare", true, false, "1000002", Outcome::Unverified, 4},
    };
    for (const auto& c : cases) {
        zrsim::PtyCamera sim(WithSerial("1000001"));
        zrtest::WatchedCamera w(sim.DevicePath());
        ASSERT_TRUE(w.opened.Opened()) << c.name;
        if (c.knownBefore) {
            ASSERT_TRUE(w.ReadSerial()) << c.name;
        }
        sim.WithModel([&](zrsim::CameraModel& m) { m.SetIdentity(WithSerial(c.serialNow)); });
        const std::size_t before = sim.Commands().size();
        w.camera.SetInDoubt(c.inDoubt);

        const zr::ChannelCheck check = w.watch.Check();
        EXPECT_EQ(check.outcome, c.outcome) << c.name;
        EXPECT_FALSE(w.camera.IsInDoubt()) << c.name;
        const std::vector<std::string> all = sim.Commands();
        const std::vector<std::string> sent(all.begin() + static_cast<std::ptrdiff_t>(before),
                                            all.end());
        EXPECT_EQ(sent.size(), c.commandsSent) << c.name;
        if (c.commandsSent) {
            EXPECT_EQ(sent, SerialRowReads()) << c.name;
        }
        if (c.outcome == Outcome::OtherCamera) {
            EXPECT_EQ(check.before, "1000001");
            EXPECT_EQ(check.now, "1000002");
            EXPECT_FALSE(check.GoesOn());
            // The new camera is the one later checks compare with.
            w.camera.SetInDoubt(true);
            EXPECT_EQ(w.watch.Check().outcome, Outcome::SameCamera);
        }
        if (c.outcome == Outcome::Unverified) {
            // The camera first identified here is the one the next check compares with.
            sim.WithModel([](zrsim::CameraModel& m) { m.SetIdentity(WithSerial("1000003")); });
            w.camera.SetInDoubt(true);
            EXPECT_EQ(w.watch.Check().outcome, Outcome::OtherCamera);
        }
    }
}

TEST(ChannelWatch, AnyFailedExchangePutsTheChannelInDoubt) {
    zrsim::PtyCamera sim;
    zrtest::WatchedCamera w(sim.DevicePath());
    ASSERT_TRUE(w.ReadSerial());
    EXPECT_FALSE(w.camera.IsInDoubt());
    int changes = 0;
    w.camera.SetDoubtObserver([&] { ++changes; });
    sim.SetFaults({.ignoreEnq = 100});
    EXPECT_LT(w.camera.ReadParam(PI_BLACK_LEVEL), 0);
    EXPECT_TRUE(w.camera.IsInDoubt());
    EXPECT_EQ(changes, 1);

    // A silent camera fails the check with the status text, and the doubt stays.
    const zr::ChannelCheck check = w.watch.Check();
    EXPECT_EQ(check.outcome, Outcome::Failed);
    EXPECT_EQ(check.message, w.camera.GetErrorText());
    EXPECT_TRUE(w.camera.IsInDoubt());
}

// One variable set for a test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() { ::unsetenv(m_name); }

private:
    const char* m_name;
};

// A USB adapter is pulled and plugged in again; the kernel gives it ttyUSB1,
// and another station's adapter now has ttyUSB0. The reopen goes through the
// adapter's by-id link: the other camera never gets a byte.
TEST(ChannelWatch, ReplugUnderAnotherNameIsFoundThroughTheByIdLink) {
    zrtest::TempDir dev{"channel-watch"};
    ScopedEnv devDir("ZR_DEV_DIR", dev.Path().string());
    const fs::path byId = dev.Path() / "serial" / "by-id";
    fs::create_directories(byId);
    const fs::path link = byId / "usb-ZR_Adapter_A10K3X2Q-if00-port0";

    auto first = std::make_unique<zrsim::PtyCamera>(WithSerial("1000001"));
    fs::create_symlink(first->DevicePath(), dev.Path() / "ttyUSB0");
    fs::create_symlink("../../ttyUSB0", link);
    zrtest::WatchedCamera w((dev.Path() / "ttyUSB0").string());
    ASSERT_TRUE(w.opened.Opened()) << w.opened.Message();
    EXPECT_EQ(w.opened.channel.stableAlias, link.string());
    ASSERT_TRUE(w.ReadSerial());

    first.reset(); // pulled
    EXPECT_LT(w.camera.ReadParam(PI_BLACK_LEVEL), 0);
    EXPECT_TRUE(w.camera.IsDeviceLost());
    EXPECT_EQ(w.camera.GetStatus(), COMM_IO_ERROR);
    fs::remove(dev.Path() / "ttyUSB0");
    fs::remove(link);

    // Not back yet: the message names the link it looked for.
    zr::ChannelCheck check = w.watch.Check();
    EXPECT_EQ(check.outcome, Outcome::Failed);
    EXPECT_NE(check.message.find(link.string()), std::string::npos) << check.message;

    zrsim::PtyCamera replugged(WithSerial("1000001"));
    zrsim::PtyCamera otherStation(WithSerial("1000007"));
    fs::create_symlink(replugged.DevicePath(), dev.Path() / "ttyUSB1");
    fs::create_symlink(otherStation.DevicePath(), dev.Path() / "ttyUSB0");
    fs::create_symlink("../../ttyUSB1", link);

    check = w.watch.Check();
    EXPECT_EQ(check.outcome, Outcome::SameCamera) << check.message;
    EXPECT_EQ(replugged.Commands(), SerialRowReads());
    EXPECT_TRUE(otherStation.Commands().empty());
    EXPECT_GE(w.camera.ReadParam(PI_BLACK_LEVEL), 0);
    EXPECT_TRUE(otherStation.Commands().empty());
}

// A device opened by its own name (not one the kernel hands out in order) is
// reopened by that name.
TEST(ChannelWatch, DeviceNamedItselfIsReopenedByItsName) {
    zrtest::TempDir dev{"channel-watch"};
    const fs::path port = dev.Path() / "camera-port";
    auto first = std::make_unique<zrsim::PtyCamera>(WithSerial("1000001"));
    fs::create_symlink(first->DevicePath(), port);
    zrtest::WatchedCamera w(port.string());
    ASSERT_TRUE(w.ReadSerial());
    first.reset();
    EXPECT_LT(w.camera.ReadParam(PI_BLACK_LEVEL), 0);
    ASSERT_TRUE(w.camera.IsDeviceLost());

    zrsim::PtyCamera swapped(WithSerial("1000002"));
    fs::remove(port);
    fs::create_symlink(swapped.DevicePath(), port);
    const zr::ChannelCheck check = w.watch.Check();
    EXPECT_EQ(check.outcome, Outcome::OtherCamera);
    EXPECT_EQ(check.now, "1000002");
    EXPECT_EQ(swapped.Commands(), SerialRowReads());
}

} // namespace

namespace {

// A Camera Link library reports no lost device: when the serial-number read
// fails, the board's serial port is closed and opened again, and read once
// more. The simulated library leaves the first four ENQs after its open
// unanswered; the camera it opens again answers.
TEST(ChannelWatch, CameraLinkPortIsOpenedAgainWhenTheReadFails) {
    CCameraData camera;
    zr::ChannelOpenResult opened;
    {
        ScopedEnv deaf("ZRSIM_IGNORE_ENQ", "4");
        opened = zr::OpenChannel(camera, zr::Channel::CameraLink(ZR_CLSERSIM_PATH));
    }
    ASSERT_TRUE(opened.Opened()) << opened.Message();
    zr::ChannelWatch watch(camera);
    watch.Opened(opened);
    camera.SetInDoubt(true);

    const zr::ChannelCheck check = watch.Check();
    EXPECT_EQ(check.outcome, Outcome::Unverified) << check.message;
    EXPECT_TRUE(camera.IsCameraLinkOpen());
    EXPECT_EQ(zr::IdentityOf(camera).serial, "1000001");
}

// A port another program took while this one had let go of it: the reopen
// says "Board Open Error" with the port and library, once, and the channel
// stays closed.
TEST(ChannelWatch, CameraLinkPortTakenMeanwhileStaysClosed) {
    zrtest::RecordingUi ui;
    CCameraData camera;
    const zr::ChannelOpenResult opened =
        zr::OpenChannel(camera, zr::Channel::CameraLink(ZR_CLSERSIM_PATH, 1));
    ASSERT_TRUE(opened.Opened()) << opened.Message();
    zr::ChannelWatch watch(camera);
    watch.Opened(opened);
    camera.Close();
    CCameraData otherProgram;
    ASSERT_TRUE(
        zr::OpenChannel(otherProgram, zr::Channel::CameraLink(ZR_CLSERSIM_PATH, 1)).Opened());
    camera.SetInDoubt(true);

    const zr::ChannelCheck check = watch.Check();
    EXPECT_EQ(check.outcome, Outcome::Failed);
    EXPECT_EQ(check.message, ""); // the board's own box said it
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              std::string("Board Open Error\nport 1 of ") + ZR_CLSERSIM_PATH + " is in use");
    EXPECT_FALSE(camera.IsCameraLinkOpen());
}

} // namespace
