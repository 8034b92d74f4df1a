// The simulated camera served on a pseudo-terminal from a thread of the test
// process, driven through its slave device as a host program would.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "HostDevice.h"
#include "PtyCamera.h"
#include "WireHelpers.h"

using namespace simtest;
using namespace std::chrono_literals;

namespace {

constexpr std::chrono::milliseconds kGuard{kGuardMs};

// The host's end of the camera's device, closed at the end of the scope.
struct Host {
    explicit Host(const std::string& device, int flags = 0) : fd(OpenRaw(device, flags)) {}
    ~Host() {
        if (fd >= 0) {
            close(fd);
        }
    }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    void Send(const Bytes& bytes) const { Write(fd, bytes); }
    Bytes Read(std::size_t n) const { return ReadUpTo(fd, n); }

    const int fd;
};

// Until the camera has taken n bytes from the line (and so answered them).
bool WaitForReceived(const zrsim::PtyCamera& camera, std::size_t n) {
    const auto deadline = std::chrono::steady_clock::now() + kGuard;
    while (camera.BytesReceived() < n) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

const Bytes kReadInfo13 = Framed("01FF9013000000");
// INFO 0x13 holds "7", the last character of the default serial number 1234567.
const Bytes kInfo13Answer = Cat({Bytes{kAck}, Framed("370000")});

// Every case starts a handshake, then sends an ENQ and a write under the
// switches, then a read with the camera answering again, whose answer must
// follow at once, so that a stray byte shows. A refused exchange must leave
// nothing open that the write could slip through.
TEST(PtyCamera, RefusingAndSilentSwitches) {
    const Bytes write17 = Framed("01FF0117800000");
    struct Case {
        const char* what;
        bool refusing;
        bool silent;
        Bytes answer;
        std::vector<std::string> commands;
    };
    const Case cases[] = {
        {"answering", false, false, {kAck, kAck}, {"01FF0117800000", "01FF9013000000"}},
        {"refusing", true, false, {kNak}, {"01FF9013000000"}},
        {"silent", false, true, {}, {"01FF9013000000"}},
        {"silent wins over refusing", true, true, {}, {"01FF9013000000"}},
    };
    zrsim::PtyCamera camera;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Host host(camera.DevicePath()); // a new open each time: the device outlives its users
        ASSERT_GE(host.fd, 0);
        camera.Forget();
        host.Send({kEnq});
        ASSERT_EQ(host.Read(1), Bytes{kAck});
        camera.SetRefusing(c.refusing);
        camera.SetSilent(c.silent);
        host.Send(Cat({Bytes{kEnq}, write17}));
        ASSERT_TRUE(WaitForReceived(camera, 1 + 1 + write17.size()));
        camera.SetRefusing(false);
        camera.SetSilent(false);
        host.Send(Cat({Bytes{kEnq}, kReadInfo13}));
        const Bytes expected = Cat({c.answer, Bytes{kAck}, kInfo13Answer});
        EXPECT_EQ(host.Read(expected.size()), expected);
        host.Send({kAck});
        EXPECT_EQ(camera.Commands(), c.commands);
        ASSERT_TRUE(WaitForReceived(camera, 1 + 1 + write17.size() + 1 + kReadInfo13.size() + 1));
    }
}

TEST(PtyCamera, RecordsTheFramesTheHostSent) {
    zrsim::PtyCamera camera;
    Host host(camera.DevicePath());
    ASSERT_GE(host.fd, 0);
    const Bytes sent = Cat({
        Bytes{kEnq}, kReadInfo13, Bytes{kAck},       // run
        Bytes{kEnq}, Framed("01FF9013000000", "00"), // bad checksum: not taken
        Bytes{kEnq}, Framed("12"),                   // taken, but not a command
        Bytes{kEnq}, Framed("01FF0117800000"),       // run
    });
    host.Send(sent);
    ASSERT_TRUE(WaitForReceived(camera, sent.size()));
    EXPECT_EQ(camera.FrameTexts(), (std::vector<std::string>{"01FF9013000000", "01FF9013000000",
                                                             "12", "01FF0117800000"}));
    EXPECT_EQ(camera.Commands(), (std::vector<std::string>{"01FF9013000000", "01FF0117800000"}));
    EXPECT_EQ(camera.BytesReceived(), sent.size());

    camera.Forget();
    EXPECT_TRUE(camera.FrameTexts().empty());
    EXPECT_TRUE(camera.Commands().empty());
    EXPECT_EQ(camera.BytesReceived(), 0u);
}

// The registers and faults set from the test are what the host meets on the
// line, and what the host writes is what the test reads back.
TEST(PtyCamera, ModelAndFaultsReachTheLine) {
    zrsim::PtyCamera camera;
    Host host(camera.DevicePath());
    ASSERT_GE(host.fd, 0);
    camera.SetRegister(zrsim::Area::Info, 0x13, {'A', 'B', 0x00});
    zrsim::Faults faults;
    faults.ignoreEnq = 1;
    camera.SetFaults(faults);

    host.Send({kEnq}); // not heard
    ASSERT_TRUE(WaitForReceived(camera, 1));
    host.Send(Cat({Bytes{kEnq}, kReadInfo13}));
    const Bytes expected = Cat({Bytes{kAck, kAck}, Framed("414200")});
    EXPECT_EQ(host.Read(expected.size()), expected);

    host.Send(Cat({Bytes{kAck, kEnq}, Framed("01FF0117800000")}));
    EXPECT_EQ(host.Read(2), (Bytes{kAck, kAck}));
    EXPECT_EQ(
        camera.WithModel([](zrsim::CameraModel& m) { return m.Get(zrsim::Area::Common, 0x17); }),
        (zrsim::RegBytes{0x80, 0x00, 0x00}));
}

TEST(PtyCamera, LoggerSeesEveryEventBothWays) {
    zrsim::PtyCamera camera;
    std::mutex mutex;
    std::vector<std::pair<zrsim::Direction, std::string>> events;
    camera.SetLogger([&](zrsim::Direction dir, const std::string& event) {
        std::lock_guard lock(mutex);
        events.emplace_back(dir, event);
    });
    Host host(camera.DevicePath());
    ASSERT_GE(host.fd, 0);
    host.Send(Cat({Bytes{kEnq}, kReadInfo13}));
    EXPECT_EQ(host.Read(1 + kInfo13Answer.size()), Cat({Bytes{kAck}, kInfo13Answer}));
    using enum zrsim::Direction;
    std::lock_guard lock(mutex);
    EXPECT_EQ(events, (std::vector<std::pair<zrsim::Direction, std::string>>{
                          {HostToCamera, "<ENQ>"},
                          {CameraToHost, "<ACK>"},
                          {HostToCamera, "<STX>01FF9013000000<ETX>" + SumText("01FF9013000000")},
                          {CameraToHost, "<ACK>"},
                          {CameraToHost, "<STX>370000<ETX>" + SumText("370000")},
                      }));
}

// A host that writes and never reads fills the line both ways, until the
// camera cannot hand over its answers; it must still stop when asked.
TEST(PtyCamera, StopsWhileTheHostLeavesItsAnswersUnread) {
    auto camera = std::make_unique<zrsim::PtyCamera>();
    Host host(camera->DevicePath(), O_NONBLOCK);
    ASSERT_GE(host.fd, 0);
    const Bytes enqs(4096, kEnq);
    int fullInARow = 0;
    for (int i = 0; i < 10000 && fullInARow < 5; ++i) {
        const ssize_t n = write(host.fd, enqs.data(), enqs.size());
        if (n < 0 && errno == EAGAIN) {
            ++fullInARow;
            std::this_thread::sleep_for(20ms);
            continue;
        }
        ASSERT_GT(n, 0);
        fullInARow = 0;
    }
    ASSERT_EQ(fullInARow, 5) << "the line never filled";

    std::promise<void> stopped;
    std::future<void> done = stopped.get_future();
    std::thread([camera = std::move(camera), stopped = std::move(stopped)]() mutable {
        camera.reset();
        stopped.set_value();
    }).detach();
    EXPECT_EQ(done.wait_for(kGuard), std::future_status::ready);
}

} // namespace
