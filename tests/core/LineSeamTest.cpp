// The port and the frame protocol over a line and a clock the test plays
// (FakeLine.h): write failures and line errors that a pseudo-terminal cannot
// produce, and time-outs that cost no real time. The same line stands for
// the RS-232C port and for a Camera Link board's serial channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "CameraComm.h"
#include "CameraLinkLine.h"
#include "FakeLine.h"

namespace {

using zrtest::FakeLine;
using Bytes = FakeLine::Bytes;

Bytes ToBytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// STX, text, ETX and the two checksum characters.
Bytes Frame(const std::string& text) {
    Bytes f;
    f.reserve(text.size() + 4);
    f.push_back(STX);
    f.insert(f.end(), text.begin(), text.end());
    f.push_back(ETX);
    char sum[3];
    std::snprintf(sum, sizeof sum, "%02X",
                  CCameraComm::CheckSum(f.data(), static_cast<int>(f.size())));
    f.push_back(static_cast<uint8_t>(sum[0]));
    f.push_back(static_cast<uint8_t>(sum[1]));
    return f;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A camera that acknowledges ENQ and every frame, and answers a frame with
// the reply `data`.
FakeLine::Camera ReplyingCamera(const std::string& data) {
    return [data](const Bytes& w) -> Bytes {
        if (w == Bytes{ENQ})
            return {ACK};
        if (w.size() > 4 && w[0] == STX)
            return Concat({{ACK}, Frame(data)});
        return {};
    };
}

class OverAFakeLine : public ::testing::Test {
protected:
    void SetUp() override {
        comm.AttachLine(&line);
        comm.SetClock(&line);
    }
    FakeLine line; // outlives the port, which purges it when it closes
    CCameraComm comm;
};

TEST_F(OverAFakeLine, LineErrorsCountedWhileWritingDoNotFailTheWrite) {
    line.errorsDuringWrite = zr::CE_FRAME;
    const uint8_t bytes[3] = {1, 2, 3};
    EXPECT_EQ(comm.Write(bytes, 3, 1000), 3);
    EXPECT_EQ(comm.GetStatus(), 0);
    EXPECT_EQ(line.written, Bytes({1, 2, 3}));
}

// A failed platform write: the output is purged, the error's code stored,
// and 0 returned.
TEST_F(OverAFakeLine, FailedWritePurgesTheOutputAndStoresTheErrorsCode) {
    const struct {
        uint32_t errors;
        int status;
    } cases[] = {{zr::CE_TXFULL, 16}, {zr::CE_BREAK | zr::CE_TXFULL, 9}, {0, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        FakeLine failing;
        failing.failWrite = [](const Bytes&) { return true; };
        failing.writeErrors = c.errors;
        CCameraComm port;
        port.AttachLine(&failing);
        const uint8_t byte = ENQ;
        EXPECT_EQ(port.Write(&byte, 1, 1000), 0);
        EXPECT_EQ(port.GetStatus(), c.status);
        ASSERT_EQ(failing.purges.size(), 1u);
        EXPECT_EQ(failing.purges[0], static_cast<unsigned>(zr::PURGE_TXCLEAR));
    }
}

// The ACK that ends a read must go out: if it does not, the camera has not
// taken the reply, and the read goes on (here: the request is sent again).
TEST_F(OverAFakeLine, ReplyWhoseAckIsNotWrittenIsNoSuccess) {
    line.camera = ReplyingCamera("800000");
    int acks = 0;
    line.failWrite = [&acks](const Bytes& w) { return w == Bytes{ACK} && ++acks == 1; };
    char reply[7] = {};
    EXPECT_EQ(comm.Transact("01FF8117000000", reply), 6);
    EXPECT_STREQ(reply, "800000");
    Bytes request = Frame("01FF8117000000");
    EXPECT_EQ(line.written, Concat({{ENQ}, request, {ENQ}, request, {ACK}}));
}

TEST_F(OverAFakeLine, AckThatIsNeverWrittenFailsTheRead) {
    line.camera = ReplyingCamera("800000");
    line.failWrite = [](const Bytes& w) { return w == Bytes{ACK}; };
    char reply[7] = {};
    EXPECT_LT(comm.Transact("01FF8117000000", reply), 0);
}

// The clock the port is given decides the time-outs: a camera that never
// answers costs the four ENQ waits of the handshake in that clock's time.
TEST_F(OverAFakeLine, TimeOutsRunOnTheGivenClock) {
    auto start = line.Now();
    EXPECT_EQ(comm.SendCommand("01FF0117800000"), -5);
    EXPECT_EQ(line.written, Bytes({ENQ, ENQ, ENQ, ENQ}));
    EXPECT_EQ(line.Now() - start, std::chrono::milliseconds(4 * 1000));
}

// A camera that never stops talking does not hold the read forever: the
// wait for the quiet line before each re-send is bounded.
TEST(OverATalkingLine, WaitForTheQuietLineIsBounded) {
    struct Babbler : FakeLine {
        zr::SerialIoResult Read(uint8_t* buffer, std::size_t count,
                                zr::Clock::time_point deadline) override {
            if (input.empty()) { // a noise byte every millisecond
                Advance(std::chrono::milliseconds(1));
                input.push_back('~');
            }
            return FakeLine::Read(buffer, count, deadline);
        }
    };
    Babbler line;
    // Every reply has a bad checksum; after each one the camera babbles.
    const Bytes badReply = Concat({{STX}, ToBytes("800000"), {ETX}, ToBytes("00")});
    line.camera = [badReply](const Bytes& w) -> Bytes {
        if (w == Bytes{ENQ})
            return {ACK};
        if (w.size() > 4 && w[0] == STX)
            return Concat({{ACK}, badReply});
        if (w == Bytes{NAK})
            return badReply;
        return {};
    };
    CCameraComm comm;
    comm.AttachLine(&line);
    comm.SetClock(&line);
    auto start = line.Now();
    char reply[7] = {};
    EXPECT_EQ(comm.Transact("01FF8117000000", reply), -25);
    EXPECT_LT(line.Now() - start, std::chrono::minutes(1));
}

// A Camera Link board library whose serial channel is a FakeLine: a call
// waits, on the line's clock, no longer than the time-out it is handed, and
// always answers with a failure code, which the port must not look at.
class FakeBoardLibrary {
public:
    struct Call {
        char entry;     // 'i'nit, 'r'ead, 'w'rite, 'c'lose
        unsigned count; // the serial index for init
        unsigned timeoutMs;
        bool operator==(const Call&) const = default;
        friend void PrintTo(const Call& c, std::ostream* os) {
            *os << c.entry << '(' << c.count << ", " << c.timeoutMs << " ms)";
        }
    };

    explicit FakeBoardLibrary(FakeLine& line) : m_line(line) {}

    // The entry points; clSerialInit hands out this board as the reference.
    zr::CameraLinkLibrary EntryPoints() {
        s_opening = this;
        return {&Init, &Read, &Write, &Close};
    }

    std::vector<Call> calls;

private:
    static constexpr int kFailure = -10001;

    static int Init(unsigned serialIndex, void** ref) {
        s_opening->calls.push_back({'i', serialIndex, 0});
        *ref = s_opening;
        return 0;
    }
    static int Read(void* ref, char* buffer, unsigned* count, unsigned timeoutMs) {
        auto& board = *static_cast<FakeBoardLibrary*>(ref);
        board.calls.push_back({'r', *count, timeoutMs});
        *count = static_cast<unsigned>(
            board.m_line.Read(reinterpret_cast<uint8_t*>(buffer), *count, board.Until(timeoutMs))
                .count);
        return kFailure;
    }
    static int Write(void* ref, char* bytes, unsigned* count, unsigned timeoutMs) {
        auto& board = *static_cast<FakeBoardLibrary*>(ref);
        board.calls.push_back({'w', *count, timeoutMs});
        *count = static_cast<unsigned>(
            board.m_line.Write(reinterpret_cast<uint8_t*>(bytes), *count, board.Until(timeoutMs))
                .count);
        return kFailure;
    }
    static void Close(void* ref) {
        static_cast<FakeBoardLibrary*>(ref)->calls.push_back({'c', 0, 0});
    }

    zr::Clock::time_point Until(unsigned timeoutMs) const {
        return m_line.Now() + std::chrono::milliseconds(timeoutMs);
    }

    FakeLine& m_line;
    static inline FakeBoardLibrary* s_opening = nullptr;
};

// One camera that never answers, reached over the RS-232C port, over a
// line driven as a Camera Link board's, and through a board library.
struct SilentCameraRig {
    FakeLine line;
    FakeBoardLibrary board{line};
    zr::CameraLinkLine library{line};
    CCameraComm comm;
};

// The RS-232C port's time-out is per byte, the board's once per call; only
// the RS-232C port is purged, and a purge in Camera Link mode stores 3 and
// reaches neither the line nor the library.
TEST(EitherLine, ReadDeadlineAndPurgeFollowTheLinesRules) {
    const struct {
        const char* name;
        std::function<void(SilentCameraRig&)> attach;
        bool cameraLink;
        std::chrono::milliseconds nineByteReadWaits;
        int purgeResult;
        std::size_t linePurges;
    } cases[] = {
        {"RS-232C port", [](SilentCameraRig& r) { r.comm.AttachLine(&r.line); }, false,
         std::chrono::milliseconds(9000), 0, 2},
        {"Camera Link line", [](SilentCameraRig& r) { r.comm.AttachCameraLinkLine(&r.line); }, true,
         std::chrono::milliseconds(1000), -3, 0},
        {"Camera Link library",
         [](SilentCameraRig& r) {
             ASSERT_TRUE(r.library.Open(r.board.EntryPoints()));
             r.comm.AttachCameraLinkLine(&r.library);
         },
         true, std::chrono::milliseconds(1000), -3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SilentCameraRig rig;
        c.attach(rig);
        rig.comm.SetClock(&rig.line);
        EXPECT_EQ(rig.comm.IsPortOpen(), !c.cameraLink);
        EXPECT_EQ(rig.comm.IsCameraLinkOpen(), c.cameraLink);

        EXPECT_EQ(rig.comm.Purge(zr::PURGE_RXCLEAR), c.purgeResult);
        EXPECT_EQ(rig.comm.GetStatus(), -c.purgeResult);
        EXPECT_EQ(std::count_if(rig.board.calls.begin(), rig.board.calls.end(),
                                [](const auto& call) { return call.entry != 'i'; }),
                  0);

        uint8_t buffer[9] = {};
        auto start = rig.line.Now();
        EXPECT_EQ(rig.comm.Read(buffer, 9, 1000), -5);
        EXPECT_EQ(rig.line.Now() - start, c.nineByteReadWaits);
        EXPECT_EQ(rig.comm.GetStatus(), 5);
        EXPECT_EQ(rig.line.purges.size(), c.linePurges);
    }
}

// The board library is handed the caller's count, any count, and time-out
// once per call, and its failure codes are not looked at: what counts is the
// byte count it writes back, so a whole exchange goes through.
TEST(ThroughABoardLibrary, CountAndTimeOutAreHandedOnAndResultCodesIgnored) {
    FakeLine line;
    line.camera = ReplyingCamera("800000");
    FakeBoardLibrary board(line);
    CCameraComm comm;
    comm.SetClock(&line);
    {
        zr::CameraLinkLine library(line);
        ASSERT_TRUE(library.Open(board.EntryPoints(), 2)); // the board's third serial port
        EXPECT_EQ(board.calls, (std::vector<FakeBoardLibrary::Call>{{'i', 2, 0}}));
        board.calls.clear();
        comm.AttachCameraLinkLine(&library);

        const uint8_t bytes[3] = {1, 2, 3};
        EXPECT_EQ(comm.Write(bytes, 3, 1000), 3);
        EXPECT_EQ(comm.Write(bytes, 0, 100), 0);
        EXPECT_EQ(comm.GetStatus(), 0); // no status 6 either
        EXPECT_EQ(board.calls,
                  (std::vector<FakeBoardLibrary::Call>{{'w', 3, 1000}, {'w', 0, 100}}));

        char reply[7] = {};
        EXPECT_EQ(comm.Transact("01FF8117000000", reply), 6);
        EXPECT_STREQ(reply, "800000");
        EXPECT_EQ(line.written, Concat({{1, 2, 3, ENQ}, Frame("01FF8117000000"), {ACK}}));
        comm.Close(); // an attached line is not the port's to close
        EXPECT_NE(board.calls.back().entry, 'c');
        library.Close();
    }
    // The line closes its reference once, however often it is closed.
    EXPECT_EQ(std::count(board.calls.begin(), board.calls.end(), FakeBoardLibrary::Call{'c', 0, 0}),
              1);
}

TEST_F(OverAFakeLine, CloseDetachesTheLine) {
    EXPECT_TRUE(comm.IsPortOpen());
    EXPECT_EQ(comm.Close(), 0);
    EXPECT_FALSE(comm.IsPortOpen());
    EXPECT_EQ(comm.SendCommand("00"), -3);
    EXPECT_TRUE(line.written.empty());
}

} // namespace
