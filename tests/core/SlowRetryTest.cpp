// The frame protocol's time-out paths, waited out in real time. Each test is its own
// ctest entry (gtest_discover_tests), so they run side by side; the comment
// on each says how long it takes.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "CameraComm.h"
#include "PeerNames.h"

namespace {

using namespace std::chrono_literals;

int CountOf(const Bytes& bytes, const Bytes& what) {
    int n = 0;
    for (std::size_t i = 0; i + what.size() <= bytes.size(); ++i)
        if (std::equal(what.begin(), what.end(), bytes.begin() + static_cast<long>(i)))
            ++n;
    return n;
}

// A camera that answers nothing is asked four times, each time waited on
// for the step's time-out; one that acknowledges only the ENQ gets the frame
// four times. Each case is its own ctest entry.
struct Unanswered {
    const char* name;
    bool acknowledgesEnq;
    double seconds; // 4 x 1 s for an ENQ, 4 x 3 s for a frame
    Bytes (*wire)();
};

void PrintTo(const Unanswered& c, std::ostream* os) {
    *os << c.name;
}

class SlowRetriesUnanswered : public ::testing::TestWithParam<Unanswered> {};

TEST_P(SlowRetriesUnanswered, IsAskedFourTimesThenATimeOut) {
    const Unanswered& c = GetParam();
    PtyPeer peer(ScriptHandler([&c](const HostEvent& e) {
        return c.acknowledgesEnq && e.kind == Kind::Enq ? Bytes{kACK} : Bytes{};
    }));
    CCameraComm comm;
    ASSERT_EQ(comm.OpenDevice(peer.Path(), 9600, 8, 0, 0), 0);
    zrtest::Stopwatch clock;
    EXPECT_EQ(comm.SendCommand("01FF0117800000"), -5);
    double s = clock.Seconds();
    EXPECT_EQ(comm.GetStatus(), 5);
    EXPECT_GE(s, c.seconds - 0.1);
    EXPECT_LT(s, c.seconds + 2.0);
    peer.WaitForQuiet(50ms);
    EXPECT_EQ(Printable(peer.Received()), Printable(c.wire()));
}

INSTANTIATE_TEST_SUITE_P(SlowRetries, SlowRetriesUnanswered,
                         ::testing::Values(Unanswered{"Enq", false, 4.0,
                                                      [] {
                                                          return Bytes{kENQ, kENQ, kENQ, kENQ};
                                                      }},
                                           Unanswered{"Frame", true, 12.0,
                                                      [] {
                                                          const Bytes f = FrameOf("01FF0117800000");
                                                          return Concat({{kENQ}, f, f, f, f});
                                                      }}),
                         [](const ::testing::TestParamInfo<Unanswered>& info) {
                             return std::string(info.param.name);
                         });

// About 4 s: a device that keeps sending bytes other than STX while the
// reply is awaited is waited on for 4000 ms in total, then the request is
// sent again as after a time-out.
TEST(SlowRetries, NonStxChatterEndsTheReplyWaitAfterFourSeconds) {
    struct State {
        int frames = 0;
        bool chatter = false;
    };
    auto state = std::make_shared<State>();
    PtyPeer peer(ScriptHandler([state](const HostEvent& e) -> Bytes {
                     if (e.kind == Kind::Enq) {
                         state->chatter = false;
                         return {kACK};
                     }
                     if (e.kind == Kind::Frame) {
                         if (++state->frames == 1) {
                             state->chatter = true;
                             return {kACK, 'x'};
                         }
                         return Concat({{kACK}, FrameOf("800000")});
                     }
                     return {};
                 }),
                 [state]() -> Bytes {
                     return state->chatter ? Bytes{'x', 'y'} : Bytes{};
                 });
    CCameraComm comm;
    ASSERT_EQ(comm.OpenDevice(peer.Path(), 9600, 8, 0, 0), 0);
    zrtest::Stopwatch clock;
    int value = 0;
    EXPECT_EQ(comm.ReadCommand(0x01, 0xFF, 0x81, 0x17, 0, 255, value), 0);
    double s = clock.Seconds();
    EXPECT_EQ(value, 128);
    EXPECT_GE(s, 3.9);
    EXPECT_LT(s, 6.0);
    peer.WaitForQuiet(50ms);
    EXPECT_EQ(CountOf(peer.Received(), FrameOf("01FF8117000000")), 2);
}

// About 9 s: a reply that stops after STX and three characters is waited
// on for 9 x 1000 ms, then the request is sent again.
TEST(SlowRetries, ReplyCutShortSendsTheRequestAgain) {
    int frames = 0;
    PtyPeer peer(ScriptHandler([frames](const HostEvent& e) mutable -> Bytes {
        if (e.kind == Kind::Enq)
            return {kACK};
        if (e.kind == Kind::Frame)
            return ++frames == 1 ? Concat({{kACK, 0x02}, ToBytes("800")})
                                 : Concat({{kACK}, FrameOf("800000")});
        return {};
    }));
    CCameraComm comm;
    ASSERT_EQ(comm.OpenDevice(peer.Path(), 9600, 8, 0, 0), 0);
    zrtest::Stopwatch clock;
    int value = 0;
    EXPECT_EQ(comm.ReadCommand(0x01, 0xFF, 0x81, 0x17, 0, 255, value), 0);
    double s = clock.Seconds();
    EXPECT_EQ(value, 128);
    EXPECT_EQ(comm.GetStatus(), 5); // the cut reply's time-out, kept after the success
    EXPECT_GE(s, 8.9);
    EXPECT_LT(s, 11.0);
    peer.WaitForQuiet(50ms);
    Bytes f = FrameOf("01FF8117000000");
    EXPECT_EQ(Printable(peer.Received()), Printable(Concat({{kENQ}, f, {kENQ}, f, {kACK}})));
}

#ifndef _WIN32
// The short-write tests fill a pseudo-terminal's queue by hand: Linux only.

// Fills the pseudo-terminal's queue towards the master so that no write of
// the host gets through. The kernel moves bytes on to the master's line
// discipline in the background, so fill until the queue stays full.
void FillTowardsMaster(int slaveFd) {
    int flags = ::fcntl(slaveFd, F_GETFL);
    ::fcntl(slaveFd, F_SETFL, flags | O_NONBLOCK);
    Bytes junk(4096, 'j');
    int fullInARow = 0;
    for (int i = 0; i < 100000 && fullInARow < 5; ++i) {
        ssize_t n = ::write(slaveFd, junk.data(), junk.size());
        if (n < 0 && errno == EAGAIN) {
            ++fullInARow;
            std::this_thread::sleep_for(20ms);
            continue;
        }
        ASSERT_GE(n, 0) << std::strerror(errno);
        fullInARow = 0;
    }
    ASSERT_EQ(fullInARow, 5) << "the pseudo-terminal never filled";
}

// About 4 s each: a write that completes short (the device takes no bytes)
// is a time-out, 5, never a success, whatever status an earlier exchange
// left.
class SlowRetriesShortWrite : public ::testing::TestWithParam<int> {};

TEST_P(SlowRetriesShortWrite, IsATimeOut) {
    zrtest::PtyPair pty; // nobody reads the master
    CCameraComm comm;
    ASSERT_EQ(comm.OpenDevice(pty.SlavePath(), 9600, 8, 0, 0), 0);
    FillTowardsMaster(pty.Keeper());
    std::size_t written = 0;
    comm.SetWireObserver([&](zr::WireDirection d, const uint8_t*, std::size_t n, auto) {
        if (d == zr::WireDirection::ToCamera)
            written += n;
    });
    comm.SetStatus(GetParam());
    zrtest::Stopwatch clock;
    EXPECT_EQ(comm.SendCommand("01FF0117800000"), -5);
    double s = clock.Seconds();
    EXPECT_EQ(comm.GetStatus(), 5);
    EXPECT_EQ(written, 0u); // not one ENQ got through: all four writes ended short
    EXPECT_GE(s, 3.9);
    EXPECT_LT(s, 5.5);
}

// No status before; 20, an unexpected character met by an earlier exchange.
INSTANTIATE_TEST_SUITE_P(SlowRetries, SlowRetriesShortWrite, ::testing::Values(0, 20),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param ? "AfterStatus" + std::to_string(info.param)
                                               : std::string("AfterNoFailure");
                         });
#endif

} // namespace
