// The factory set as the core provides it: the procedure over its
// steps, and on a camera object against the simulated camera.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CameraData.h"
#include "FactorySet.h"
#include "PtyPeer.h"
#include "RecordingUi.h"
#include "SimPeer.h"

namespace {

using namespace std::chrono_literals;

using zrtest::Bytes;
using Kind = zrtest::HostEvent::Kind;

// The procedure over recorded steps.
struct FakeSteps {
    std::vector<std::string> calls;
    int sendResult = 1;
    int pollResult = 1;
    int uploadAllResult = 1;
    int busyPolls = 0; // polls that still read 1
    int polls = 0;

    zr::FactorySetSteps Steps() {
        return {
            [this](int i, int v) {
                calls.push_back("send " + std::to_string(i) + "=" + std::to_string(v));
                return sendResult;
            },
            [this](int i) {
                calls.push_back("poll " + std::to_string(i));
                ++polls;
                return pollResult;
            },
            [this] {
                calls.push_back("reload");
                return uploadAllResult;
            },
            [this](int i) {
                EXPECT_EQ(i, 15);
                return polls <= busyPolls ? 1 : 0;
            },
        };
    }
};

TEST(FactorySetSteps, ClearsAtOnce) {
    FakeSteps f;
    EXPECT_EQ(zr::RunFactorySet(f.Steps()), zr::FactorySetResult::Done);
    EXPECT_EQ(f.calls, (std::vector<std::string>{"send 15=1", "poll 15", "reload"}));
}

TEST(FactorySetSteps, ClearsAfterAFewPolls) {
    FakeSteps f;
    f.busyPolls = 3;
    EXPECT_EQ(zr::RunFactorySet(f.Steps()), zr::FactorySetResult::Done);
    EXPECT_EQ(f.polls, 4);
    EXPECT_EQ(f.calls.back(), "reload");
}

TEST(FactorySetSteps, StillBusyAfterFiftyPolls) {
    FakeSteps f;
    f.busyPolls = 1000;
    EXPECT_EQ(zr::RunFactorySet(f.Steps()), zr::FactorySetResult::StillBusy);
    EXPECT_EQ(f.polls, 50);
    EXPECT_EQ(f.calls.back(), "poll 15"); // no reload
}

TEST(FactorySetSteps, ClearsAtTheFiftiethPoll) {
    FakeSteps f;
    f.busyPolls = 49;
    EXPECT_EQ(zr::RunFactorySet(f.Steps()), zr::FactorySetResult::Done);
    EXPECT_EQ(f.polls, 50);
}

TEST(FactorySetSteps, WriteFails) {
    FakeSteps f;
    f.sendResult = -5;
    EXPECT_EQ(zr::RunFactorySet(f.Steps()), zr::FactorySetResult::WriteFailed);
    EXPECT_EQ(f.calls, (std::vector<std::string>{"send 15=1"}));
}

TEST(FactorySetSteps, WriteOfAnUnchangedValueIsNoFailure) {
    FakeSteps f;
    f.sendResult = 0; // the kept value was 1 already
    EXPECT_EQ(zr::RunFactorySet(f.Steps()), zr::FactorySetResult::Done);
}

TEST(FactorySetSteps, PollFails) {
    FakeSteps f;
    f.busyPolls = 10;
    f.pollResult = -25;
    EXPECT_EQ(zr::RunFactorySet(f.Steps()), zr::FactorySetResult::PollFailed);
    EXPECT_EQ(f.polls, 1);
}

TEST(FactorySetSteps, ReloadFails) {
    FakeSteps f;
    f.uploadAllResult = -5;
    EXPECT_EQ(zr::RunFactorySet(f.Steps()), zr::FactorySetResult::ReloadFailed);
}

int CountFrames(const Bytes& bytes, const std::string& text) {
    zrtest::HostEventParser parser;
    int n = 0;
    for (uint8_t b : bytes)
        if (auto e = parser.Feed(b); e && e->kind == Kind::Frame && e->text == text)
            ++n;
    return n;
}

const char* const kPoll = "01FF8145000000";
const char* const kFactorySetWrite = "01FF0145010000";

// The simulated camera's register reads 1 for three polls, then 0 and the
// factory contents are back.
TEST(FactorySet, AgainstTheSimulatedCameraClearsAfterAFewPolls) {
    zrtest::SimPeer sim(zrsim::Identity{}, 3);
    CCameraData cam;
    ASSERT_EQ(cam.OpenDevice(sim.Path(), 9600, 8, 0, 0), 0);
    ASSERT_EQ(cam.WriteParam(8, 50), 1);
    ASSERT_EQ(cam.WriteParam(5, 1000), 1);
    zrtest::RecordingUi ui(true);
    EXPECT_EQ(zr::RunFactorySet(cam), zr::FactorySetResult::Done);
    EXPECT_EQ(cam.GetValue(8, false), 128);
    EXPECT_EQ(cam.GetValue(5, false), 2044);
    EXPECT_EQ(cam.GetValue(15, false), 0);
    EXPECT_TRUE(ui.messages.empty());
    // Progress: one send, four polls; the full reload shows none.
    std::vector<std::string> expected{"Sending Factory Set data to camera..."};
    for (int i = 0; i < 4; ++i)
        expected.push_back("Uploading Factory Set data from camera...");
    EXPECT_EQ(ui.statusTexts, expected);
    sim.Peer().WaitForQuiet(50ms);
    Bytes wire = sim.Peer().Received();
    EXPECT_EQ(CountFrames(wire, kFactorySetWrite), 1);
    EXPECT_EQ(CountFrames(wire, kPoll), 4 + 1);        // four polls, then row 15 in the full read
    EXPECT_EQ(CountFrames(wire, "01FF8160000000"), 1); // the full read reached row 41
}

TEST(FactorySet, AgainstTheSimulatedCameraThatClearsAtOnce) {
    zrtest::SimPeer sim(zrsim::Identity{}, 0);
    CCameraData cam;
    ASSERT_EQ(cam.OpenDevice(sim.Path(), 9600, 8, 0, 0), 0);
    EXPECT_EQ(zr::RunFactorySet(cam), zr::FactorySetResult::Done);
    sim.Peer().WaitForQuiet(50ms);
    EXPECT_EQ(CountFrames(sim.Peer().Received(), kPoll), 1 + 1);
}

// A camera that never clears the register: 50 polls, then the procedure
// gives up without a message and without a reload.
TEST(FactorySet, AgainstTheSimulatedCameraThatNeverClears) {
    zrtest::SimPeer sim(zrsim::Identity{}, 1000000);
    CCameraData cam;
    ASSERT_EQ(cam.OpenDevice(sim.Path(), 9600, 8, 0, 0), 0);
    ASSERT_EQ(cam.WriteParam(8, 50), 1);
    zrtest::RecordingUi ui(false);
    EXPECT_EQ(zr::RunFactorySet(cam), zr::FactorySetResult::StillBusy);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.statusTexts.empty());
    EXPECT_EQ(cam.GetValue(15, false), 1);
    EXPECT_EQ(cam.GetValue(8, false), 50); // no reload
    sim.Peer().WaitForQuiet(50ms);
    Bytes wire = sim.Peer().Received();
    EXPECT_EQ(CountFrames(wire, kPoll), 50);
    EXPECT_EQ(CountFrames(wire, "01FF8117000000"), 0);
}

TEST(FactorySet, WriteFailureShowsOneErrorBox) {
    CCameraData cam; // no port
    zrtest::RecordingUi ui(true);
    EXPECT_EQ(zr::RunFactorySet(cam), zr::FactorySetResult::WriteFailed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "ERROR - Communication port not opened.");
    EXPECT_EQ(ui.statusTexts, (std::vector<std::string>{"Sending Factory Set data to camera..."}));
}

// The poll's reply goes bad: one error box, no reload.
TEST(FactorySet, PollFailureShowsOneErrorBox) {
    int naks = 0;
    zrtest::SimPeer sim(
        zrsim::Identity{}, 3, [naks](const zrtest::HostEvent& e) mutable -> std::optional<Bytes> {
            if (e.kind == Kind::Frame && e.text == kPoll) {
                naks = 0;
                return zrtest::Concat({{zrtest::kACK}, zrtest::BadSumFrameOf("010000")});
            }
            if (e.kind == Kind::Nak)
                return ++naks < 4 ? zrtest::BadSumFrameOf("010000") : Bytes{};
            return std::nullopt;
        });
    CCameraData cam;
    ASSERT_EQ(cam.OpenDevice(sim.Path(), 9600, 8, 0, 0), 0);
    zrtest::RecordingUi ui(false);
    EXPECT_EQ(zr::RunFactorySet(cam), zr::FactorySetResult::PollFailed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "ERROR - Check sum code mismatched in received data from camera unit.");
    sim.Peer().WaitForQuiet(50ms);
    EXPECT_EQ(CountFrames(sim.Peer().Received(), kPoll), 4);
    EXPECT_EQ(CountFrames(sim.Peer().Received(), "01FF8104000000"), 0); // no reload
}

} // namespace
