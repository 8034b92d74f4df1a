/*
 * Drives the protocol engine directly: host bytes go in through Feed, and everything the camera
 * would send comes back as bytes, compared exactly with frames built by the wire helpers. An empty
 * result means the camera stayed silent. The engine works on the CameraModel it is built with, so
 * effects are checked through that model's registers, and faults are set through faults() before
 * feeding. An exchange needs an ENQ answered by ACK before a frame. A read answer then waits for
 * the host's ACK, and a NAK makes the camera resend it.
 */
#include "ProtocolEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "WireHelpers.h"

using namespace simtest;
using zrsim::Area;
using zrsim::CameraModel;
using zrsim::Direction;
using zrsim::ProtocolEngine;
using zrsim::RegBytes;

namespace {

class ProtocolEngineTest : public ::testing::Test {
protected:
    Bytes Send(const Bytes& bytes) { return engine.Feed(bytes); }
    Bytes Send(std::uint8_t byte) { return engine.Feed(byte); }

    // ENQ/ACK, then the frame; returns what the camera sent after the frame.
    Bytes Command(std::string_view text) {
        // Command always begins with ENQ, which restarts the handshake from any state, so it works
        // whatever was fed before.
        EXPECT_EQ(Send(kEnq), Bytes{kAck});
        return Send(Framed(text));
    }

    // Members are built in declaration order, so model exists before engine is constructed on it.
    CameraModel model;
    ProtocolEngine engine{model};
};

// ACK followed by a well-formed reply carrying `data`.
Bytes AckAndReply(std::string_view data) {
    return Cat({Bytes{kAck}, Framed(data)});
}

// Upper-case only, like the checksum characters the engine writes in its own replies, such as
// "D2".
bool HexDigit(std::uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

} // namespace

TEST_F(ProtocolEngineTest, WriteExchangeIsByteExact) {
    model.Set(Area::Common, 0x17, {0, 0, 0});
    EXPECT_EQ(Send(kEnq), Bytes{kAck});
    const Bytes frame = Cat({Bytes{kStx}, ToBytes("01FF0117800000"), Bytes{kEtx}, ToBytes("1C")});
    // Every byte except the last checksum character yields nothing; the ACK comes only once the
    // frame is complete.
    EXPECT_TRUE(Send(Bytes(frame.begin(), frame.end() - 1)).empty()) << "answered too early";
    EXPECT_EQ(Send(frame.back()), Bytes{kAck});
    // The write replaced all three bytes of Common 0x17.
    EXPECT_EQ(model.Get(Area::Common, 0x17), (RegBytes{0x80, 0x00, 0x00}));
}

TEST_F(ProtocolEngineTest, ReadExchangeIsByteExact) {
    EXPECT_EQ(Send(kEnq), Bytes{kAck});
    const Bytes frame = Cat({Bytes{kStx}, ToBytes("01FF8117000000"), Bytes{kEtx}, ToBytes("1C")});
    // 80 00 00 is the default of Common 0x17, the same value the dropped-frame test expects before
    // any write.
    const Bytes reply = Cat({Bytes{kAck, kStx}, ToBytes("800000"), Bytes{kEtx}, ToBytes("D2")});
    EXPECT_EQ(Send(frame), reply);
    EXPECT_TRUE(Send(kAck).empty());
    // Once the host has acknowledged the reply, a NAK gets no resend.
    EXPECT_TRUE(Send(kNak).empty()) << "a finished read must not be resent";
}

TEST_F(ProtocolEngineTest, ReadReplyCarriesTheStoredBytesInOrder) {
    model.Set(Area::CMOS, 0xA5, {0x01, 0xAB, 0xFE});
    EXPECT_EQ(Command("00FF84A5000000"), AckAndReply("01ABFE"));
}

TEST(ProtocolEngineFrames, AcknowledgedOnlyWhenWellFormedAndExecutedOnlyWhenACommand) {
    struct Case {
        const char* what;
        Bytes frame;
        bool acked;
        std::uint8_t reg0B; // d1 of Common 0x0B afterwards; 0 if nothing ran
    };
    // 22 characters is accepted; the case with one character more is refused.
    const std::string text22 = "01FF010B030000ABCDEFGH";
    const Case cases[] = {
        {"reference checksum", Framed("01FF010B030000", "17"), true, 0x03},
        {"checksum off by one", Framed("01FF010B030000", "18"), false, 0},
        {"lower-case checksum", Framed("01FF010B7F0000", "fd"), true, 0x7F},
        {"lower-case command text", Framed("01ff010b7f0000"), true, 0x7F},
        {"non-hex checksum", Framed("01FF010B030000", "1G"), false, 0},
        {"checksum cut short by STX", Cat({Framed("01FF010B030000", "1"), Bytes{kStx}}), false, 0},
        {"empty text", Framed("", "FA"), true, 0},
        {"22 characters", Framed(text22), true, 0},
        {"23 characters", Framed(text22 + "I"), false, 0},
        {"1000 characters", Framed(std::string(1000, 'A')), false, 0},
        {"service frame of an unknown area", Framed("58EB50380F2074"), true, 0},
        {"read of an unknown area", Framed("01FF820B000000"), true, 0},
        {"13 hex characters", Framed("01FF010B03000"), true, 0},
        {"14 characters, not all hex", Framed("01FF010B0300G0"), true, 0},
    };
    // Each case gets a fresh model and engine, so a write in one case cannot show in another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CameraModel model;
        ProtocolEngine engine(model);
        ASSERT_EQ(engine.Feed(kEnq), Bytes{kAck});
        // ACK depends only on the frame being well formed, and reg0B shows whether it ran. For
        // example, "13 hex characters" is acknowledged yet leaves 0, because a well-formed frame
        // is not always a command.
        EXPECT_EQ(engine.Feed(c.frame), c.acked ? Bytes{kAck} : Bytes{});
        EXPECT_EQ(model.Get(Area::Common, 0x0B)[0], c.reg0B);
        if (!c.acked) {
            // A refused frame leaves the camera ready for the host's retry.
            EXPECT_EQ(engine.Feed(Framed("01FF010B030000")), Bytes{kAck});
            EXPECT_EQ(model.Get(Area::Common, 0x0B)[0], 0x03);
        }
    }
}

TEST_F(ProtocolEngineTest, BytesOutsideAHandshakeAreIgnored) {
    const auto before = model.Get(Area::Common, 0x17);
    EXPECT_TRUE(Send(Cat({Bytes{0x7F, 0x00, kAck, kNak, 0xFF}, Framed("01FF0117550000")})).empty())
        << "a frame without ENQ must be ignored";
    EXPECT_EQ(model.Get(Area::Common, 0x17), before);

    EXPECT_EQ(Command("01FF0117550000"), Bytes{kAck});
    // A command uses up its handshake, so this frame is ignored and 0x17 keeps 0x55.
    EXPECT_TRUE(Send(Framed("01FF0117660000")).empty()) << "each frame needs its own ENQ";
    EXPECT_EQ(model.Get(Area::Common, 0x17)[0], 0x55);
}

TEST_F(ProtocolEngineTest, EnqRestartsTheHandshakeInEveryState) {
    // In the middle of a frame.
    EXPECT_EQ(Send(kEnq), Bytes{kAck});
    EXPECT_TRUE(Send(Cat({Bytes{kStx}, ToBytes("01FF01")})).empty());
    EXPECT_EQ(Send(kEnq), Bytes{kAck});
    EXPECT_EQ(Send(Framed("01FF0117550000")), Bytes{kAck});
    EXPECT_EQ(model.Get(Area::Common, 0x17)[0], 0x55);

    // While a reply waits for the host's ACK: the reply is abandoned.
    EXPECT_EQ(Command("01FF8117000000"), AckAndReply("550000"));
    EXPECT_EQ(Send(kEnq), Bytes{kAck});
    EXPECT_TRUE(Send(kNak).empty());
    // No ENQ is needed here, because the ENQ above opened a new handshake after abandoning the
    // reply.
    EXPECT_EQ(Send(Framed("01FF8117000000")), AckAndReply("550000"));
}

TEST_F(ProtocolEngineTest, NakMakesTheCameraResendTheSameReply) {
    EXPECT_EQ(Command("01FF8111000000"), AckAndReply("07FC00"));
    // Each NAK resends the reply on its own, without an ACK in front.
    EXPECT_EQ(Send(kNak), Framed("07FC00"));
    EXPECT_EQ(Send(kNak), Framed("07FC00"));
    EXPECT_TRUE(Send(kAck).empty());
}

TEST_F(ProtocolEngineTest, IgnoredEnqsGetNoAnswerUntilUsedUp) {
    engine.faults().ignoreEnq = 2;
    EXPECT_TRUE(Send(kEnq).empty());
    EXPECT_TRUE(Send(kEnq).empty());
    EXPECT_EQ(Send(kEnq), Bytes{kAck});
    EXPECT_EQ(Send(kEnq), Bytes{kAck});
    // The counter drops by one for each ignored ENQ and stays at 0 afterwards.
    EXPECT_EQ(engine.faults().ignoreEnq, 0u);
}

TEST_F(ProtocolEngineTest, DroppedFrameIsNeitherAcknowledgedNorExecuted) {
    engine.faults().dropFrames = 2;
    EXPECT_EQ(Send(kEnq), Bytes{kAck});
    // All three frames follow one ENQ. A dropped frame, like a refused one, leaves the handshake
    // open, so the third is acknowledged without another ENQ.
    EXPECT_TRUE(Send(Framed("01FF0117550000")).empty());
    EXPECT_TRUE(Send(Framed("01FF0117550000")).empty());
    EXPECT_EQ(model.Get(Area::Common, 0x17)[0], 0x80);
    EXPECT_EQ(Send(Framed("01FF0117550000")), Bytes{kAck});
    EXPECT_EQ(model.Get(Area::Common, 0x17)[0], 0x55);
}

TEST_F(ProtocolEngineTest, CorruptedReplyHasAWrongButWellFormedChecksum) {
    engine.faults().corruptReplies = 1;
    const Bytes good = Framed("07FC00");
    const Bytes first = Command("01FF8111000000");
    // 11 bytes: the ACK plus a 10-byte frame.
    ASSERT_EQ(first.size(), 11u);
    EXPECT_EQ(first[0], kAck);
    const Bytes bad(first.begin() + 1, first.end());
    // The first 8 bytes (STX, six text characters, ETX) match; bytes 8 and 9 are the checksum.
    EXPECT_TRUE(std::equal(good.begin(), good.end() - 2, bad.begin())) << "only the checksum";
    EXPECT_NE(bad, good);
    EXPECT_TRUE(HexDigit(bad[8]) && HexDigit(bad[9]));
    // corruptReplies = 1 spoils a single reply, so the resend is correct.
    EXPECT_EQ(Send(kNak), good);
}

TEST_F(ProtocolEngineTest, NoiseComesBeforeEveryReplyAndNeverContainsStx) {
    // Enough noise that a stray STX would almost surely show up.
    constexpr std::size_t kNoise = 600;
    engine.faults().noiseBytes = kNoise;
    const Bytes reply = Framed("07FC00");
    const Bytes first = Command("01FF8111000000");
    // 1 + 600 + 10 = 611 bytes; the resend below has no ACK, so 610.
    ASSERT_EQ(first.size(), 1 + kNoise + reply.size());
    EXPECT_EQ(first[0], kAck);
    const Bytes again = Send(kNak);
    ASSERT_EQ(again.size(), kNoise + reply.size());
    for (const Bytes* b : {&first, &again}) {
        EXPECT_EQ(Bytes(b->end() - reply.size(), b->end()), reply);
        EXPECT_EQ(std::count(b->end() - reply.size() - kNoise, b->end() - reply.size(), kStx), 0);
    }
}

TEST_F(ProtocolEngineTest, SurvivesArbitraryInputAndStillServes) {
    // The fixed seed makes every run feed the same bytes.
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> any(0, 255);
    const std::uint8_t protocolish[] = {kStx, kEtx, kEnq, kAck, kNak, '0', '1', '8', 'F', 'c'};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(protocolish) - 1);
    for (int i = 0; i < 200000; ++i) {
        const std::uint8_t b =
            (i % 2 == 0) ? static_cast<std::uint8_t>(any(rng)) : protocolish[pick(rng)];
        const Bytes out = Send(b);
        // 11 is the ACK plus the longest reply, since no noise is set.
        ASSERT_LE(out.size(), 11u);
    }
    // Random frames may have written 0x11, so its value is set again before the final read.
    model.Set(Area::Common, 0x11, {0x07, 0xFC, 0x00});
    EXPECT_EQ(Command("01FF8111000000"), AckAndReply("07FC00"));
}

TEST_F(ProtocolEngineTest, LoggerSeesEveryFrameBothWays) {
    std::vector<std::pair<Direction, std::string>> log;
    engine.SetLogger([&](Direction d, const std::string& t) { log.emplace_back(d, t); });
    // 0x7F comes before any ENQ and is logged as ignored. The first frame's "00" checksum is
    // refused, so the second frame is accepted without a new ENQ.
    Send(Cat({Bytes{0x7F}, Bytes{kEnq}, Framed("01FF8117000000", "00"), Framed("01FF8117000000"),
              Bytes{kAck}}));
    const std::vector<std::pair<Direction, std::string>> expected = {
        {Direction::HostToCamera, "<7F> (ignored)"},
        {Direction::HostToCamera, "<ENQ>"},
        {Direction::CameraToHost, "<ACK>"},
        {Direction::HostToCamera, "<STX>01FF8117000000<ETX>00 (bad checksum)"},
        {Direction::HostToCamera, "<STX>01FF8117000000<ETX>1C"},
        {Direction::CameraToHost, "<ACK>"},
        {Direction::CameraToHost, "<STX>800000<ETX>D2"},
        {Direction::HostToCamera, "<ACK>"},
    };
    EXPECT_EQ(log, expected);
}
