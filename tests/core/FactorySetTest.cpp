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

// The procedure over recorded steps, on a simulated clock: a poll costs
// 40 ms of camera time, a pause costs what it asks for.
struct FakeSteps {
    using Clock = std::chrono::steady_clock;
    static constexpr auto kPollCost = 40ms;

    std::vector<std::string> calls;
    int sendResult = 1;
    int pollResult = 1;
    int uploadAllResult = 1;
    Clock::duration busyFor{}; // the camera reads 1 until this long after the write
    int polls = 0;
    Clock::time_point t{};
    Clock::time_point written{};
    std::vector<Clock::duration> pollTimes; // after the write

    zr::FactorySetSteps Steps() {
        return {
            [this](int i, int v) {
                calls.push_back("send " + std::to_string(i) + "=" + std::to_string(v));
                written = t;
                return sendResult;
            },
            [this](int i) {
                calls.push_back("poll " + std::to_string(i));
                ++polls;
                t += kPollCost;
                pollTimes.push_back(t - written);
                return pollResult;
            },
            [this] {
                calls.push_back("reload");
                return uploadAllResult;
            },
            [this](int i) {
                EXPECT_EQ(i, 15);
                return t - written < busyFor ? 1 : 0;
            },
            [this] { return t; },
            [this](std::chrono::milliseconds d) {
                calls.push_back("pause " + std::to_string(d.count()));
                t += d;
            },
        };
    }
};

TEST(FactorySetSteps, ClearsAtOnce) {
    FakeSteps f;
    EXPECT_EQ(zr::RunFactorySet(f.Steps()), zr::FactorySetResult::Done);
    EXPECT_EQ(f.calls, (std::vector<std::string>{"send 15=1", "poll 15", "reload"}));
}

TEST(FactorySetSteps, PollsArePacedUntilTheCameraFinishes) {
    FakeSteps f;
    f.busyFor = 600ms;
    EXPECT_EQ(zr::RunFactorySet(f.Steps()), zr::FactorySetResult::Done);
    EXPECT_EQ(f.calls, (std::vector<std::string>{"send 15=1", "poll 15", "pause 250", "poll 15",
                                                 "pause 250", "poll 15", "reload"}));
}

// A camera busy for 9.9 s of its own time is still waited for; one that
// stays busy is given up on after 10 s, and everything is read back.
TEST(FactorySetSteps, TheWaitCoversTenSecondsOfCameraTime) {
    struct Case {
        std::chrono::milliseconds busyFor;
        zr::FactorySetResult expected;
    } cases[] = {
        {9900ms, zr::FactorySetResult::Done},
        {100000ms, zr::FactorySetResult::StillBusy},
    };
    for (const Case& c : cases) {
        FakeSteps f;
        f.busyFor = c.busyFor;
        EXPECT_EQ(zr::RunFactorySet(f.Steps()), c.expected) << c.busyFor.count();
        EXPECT_EQ(f.calls.back(), "reload") << c.busyFor.count();
        ASSERT_GE(f.pollTimes.size(), 2u);
        if (c.expected == zr::FactorySetResult::StillBusy) {
            EXPECT_GE(f.pollTimes.back(), zr::kFactorySetWait);
            EXPECT_LT(f.pollTimes[f.pollTimes.size() - 2], zr::kFactorySetWait);
        }
    }
}

TEST(FactorySetSteps, FailureTextsSayWhatHappened) {
    EXPECT_EQ(zr::FactorySetFailureText(zr::FactorySetResult::Done), "");
    EXPECT_NE(zr::FactorySetFailureText(zr::FactorySetResult::StillBusy).find("10 seconds"),
              std::string::npos);
    for (auto r : {zr::FactorySetResult::WriteFailed, zr::FactorySetResult::PollFailed,
                   zr::FactorySetResult::ReloadFailed, zr::FactorySetResult::Stopped})
        EXPECT_FALSE(zr::FactorySetFailureText(r).empty());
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
    f.busyFor = 10s;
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

// A camera that never clears the register: polls for ten seconds of camera
// time (a simulated clock: each pause moves it on), reports the wait, gives
// up and still reads everything back.
TEST(FactorySet, AgainstTheSimulatedCameraThatNeverClears) {
    zrtest::SimPeer sim(zrsim::Identity{}, 1000000);
    CCameraData cam;
    ASSERT_EQ(cam.OpenDevice(sim.Path(), 9600, 8, 0, 0), 0);
    ASSERT_EQ(cam.WriteParam(8, 50), 1);
    zrtest::RecordingUi ui(false);
    auto paused = std::chrono::steady_clock::duration::zero();
    zr::FactorySetSteps steps{
        [&](int i, int v) { return cam.SendParam(i, v); },
        [&](int i) { return cam.UploadParam(i); },
        [&] { return cam.UploadAllParams(); },
        [&](int i) { return cam.GetValue(i, false); },
        [&] { return std::chrono::steady_clock::now() + paused; },
        [&](std::chrono::milliseconds d) { paused += d; },
    };
    EXPECT_EQ(zr::RunFactorySet(steps), zr::FactorySetResult::StillBusy);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(cam.GetValue(15, false), 1); // read back while still busy
    EXPECT_GE(paused, zr::kFactorySetWait - 1s);
    ASSERT_FALSE(ui.progress.empty());
    int waits = 0;
    for (const zr::Progress& p : ui.progress)
        if (p.activity == zr::ProgressActivity::WaitingForFactorySet) {
            ++waits;
            EXPECT_EQ(p.total, 10);
        }
    EXPECT_EQ(ui.progress.back().activity, zr::ProgressActivity::ReadingAll);
    EXPECT_EQ(ui.progress.back().done, 42);
    sim.Peer().WaitForQuiet(50ms);
    Bytes wire = sim.Peer().Received();
    EXPECT_EQ(CountFrames(wire, kPoll), waits + 1);    // every poll reported, then the full read
    EXPECT_EQ(CountFrames(wire, "01FF8117000000"), 1); // the full read: row 8 ...
    EXPECT_EQ(CountFrames(wire, "01FF8160000000"), 1); // ... to row 41
    // One operation, with the read-back inside it.
    EXPECT_EQ(ui.operations, (std::vector<std::string>{"begin Restoring the factory settings",
                                                       "begin Reading the settings from the camera",
                                                       "end", "end"}));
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
