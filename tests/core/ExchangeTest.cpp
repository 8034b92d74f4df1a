// The frame protocol on the wire: byte-exact exchanges over a real pseudo-terminal
// against a scripted peer. Every test here is quick: the peer always
// answers, so no time-out runs out. Where the timing of the camera's answers
// matters, the peer sends them at the pace of a 9600-baud line.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "CameraComm.h"
#include "CameraData.h"
#include "PeerNames.h"
#include "WireLog.h"

namespace {

using namespace std::chrono_literals;

using zrtest::WireLog;

class Exchange : public ::testing::Test {
protected:
    void Open(PtyPeer& peer) {
        ASSERT_EQ(cam.OpenDevice(peer.Path(), 9600, 8, zr::ONESTOPBIT, zr::NOPARITY), 0);
        ASSERT_TRUE(cam.IsPortOpen());
        wire.Attach(cam);
    }
    // Waits until the peer has seen exactly the expected bytes (and no more).
    void ExpectHostWrote(PtyPeer& peer, const Bytes& expected) {
        peer.WaitForReceived(expected.size());
        peer.WaitForQuiet(50ms);
        EXPECT_EQ(Printable(peer.Received()), Printable(expected));
    }

    CCameraData cam;
    WireLog wire;
};

// The complete write of Common register 0x17 holding 128.
TEST_F(Exchange, WriteIsByteExact) {
    PtyPeer peer(ScriptHandler(zrtest::AckAll()));
    Open(peer);
    EXPECT_EQ(cam.WriteCommand(0x01, 0xFF, 0x01, 0x17, 0, 255, 128), 0);
    Bytes frame = Concat({{0x02}, ToBytes("01FF0117800000"), {0x03}, ToBytes("1C")});
    ExpectHostWrote(peer, Concat({{kENQ}, frame}));
    EXPECT_EQ(Printable(wire.toCamera), Printable(Concat({{kENQ}, frame})));
    EXPECT_EQ(Printable(wire.fromCamera), "<ACK><ACK>");
    EXPECT_EQ(cam.GetStatus(), 0);
}

// The complete read of Common register 0x17 holding 128.
TEST_F(Exchange, ReadIsByteExact) {
    PtyPeer peer(ScriptHandler([](const HostEvent& e) -> Bytes {
        if (e.kind == Kind::Enq)
            return {kACK};
        if (e.kind == Kind::Frame)
            return Concat({{kACK}, {0x02}, ToBytes("800000"), {0x03}, ToBytes("D2")});
        return {};
    }));
    Open(peer);
    int value = -1;
    EXPECT_EQ(cam.ReadCommand(0x01, 0xFF, 0x81, 0x17, 0, 255, value), 0);
    EXPECT_EQ(value, 128);
    Bytes expected =
        Concat({{kENQ, 0x02}, ToBytes("01FF8117000000"), {0x03}, ToBytes("1C"), {kACK}});
    ExpectHostWrote(peer, expected);
    EXPECT_EQ(Printable(wire.fromCamera), "<ACK><ACK><STX>800000<ETX>D2");
}

TEST_F(Exchange, WorkedExampleFrames) {
    PtyPeer peer(ScriptHandler(zrtest::AckAll([](const std::string&) { return "030000"; })));
    Open(peer);
    EXPECT_EQ(cam.WriteCommand(0x01, 0xFF, 0x01, 0x0B, 0, 6, 3), 0);
    ExpectHostWrote(peer, Concat({{kENQ, 0x02}, ToBytes("01FF010B030000"), {0x03}, ToBytes("17")}));
    std::size_t before = peer.ReceivedCount();
    int value = 0;
    EXPECT_EQ(cam.ReadCommand(0x01, 0xFF, 0x81, 0x0B, 0, 6, value), 0);
    EXPECT_EQ(value, 3);
    peer.WaitForReceived(before + 20);
    Bytes all = peer.Received();
    EXPECT_EQ(Printable(Bytes(all.begin() + static_cast<long>(before), all.end())),
              "<ENQ><STX>01FF810B000000<ETX>12<ACK>");
}

// The road of one change: trigger polarity NEGA through the camera object.
TEST_F(Exchange, WriteParamSendsTheTableRow) {
    PtyPeer peer(ScriptHandler(zrtest::AckAll()));
    Open(peer);
    EXPECT_EQ(cam.WriteParam(4, 1), 1);
    EXPECT_EQ(cam.GetValue(4, false), 1);
    ExpectHostWrote(peer, Concat({{kENQ}, FrameOf("01FF010F010000")}));
}

// The byte-order rule on the wire: two-byte Common values most significant
// byte first, INFO values least significant byte first.
TEST_F(Exchange, ByteOrderOnTheWire) {
    PtyPeer peer(ScriptHandler(zrtest::AckAll()));
    Open(peer);
    EXPECT_EQ(cam.WriteParam(5, 2044), 0); // already kept: no change
    EXPECT_EQ(cam.WriteParam(12, 1024), 0);
    EXPECT_EQ(cam.WriteParam(13, 0x0102), 1);
    EXPECT_EQ(cam.WriteParam(41, 0x3B71), 1);
    EXPECT_EQ(cam.WriteCommand(0x01, 0xFF, 0x10, 0x00, 0, 65535, 4660), 0);
    EXPECT_EQ(cam.WriteCommand(0x01, 0xFF, 0x01, 0x08, 0, 65536, 74565), 0);
    ExpectHostWrote(peer, Concat({{kENQ},
                                  FrameOf("01FF011107FC00"),
                                  {kENQ},
                                  FrameOf("01FF0120040000"),
                                  {kENQ},
                                  FrameOf("01FF0123010200"),
                                  {kENQ},
                                  FrameOf("01FF01603B7100"),
                                  {kENQ},
                                  FrameOf("01FF1000341200"),
                                  {kENQ},
                                  FrameOf("01FF0108012345")}));
}

// A reply script answering reads with fixed data.
PtyPeer::Handler ReplyWith(std::string data, bool lowerCase = false) {
    return ScriptHandler([data, lowerCase](const HostEvent& e) -> Bytes {
        if (e.kind == Kind::Enq)
            return {kACK};
        if (e.kind == Kind::Frame)
            return Concat({{kACK}, FrameOf(data, lowerCase)});
        return {};
    });
}

TEST_F(Exchange, ReplyInCommonAndInfoAreas) {
    PtyPeer peer(ReplyWith("07FC00"));
    Open(peer);
    int value = 0;
    EXPECT_EQ(cam.ReadCommand(0x01, 0xFF, 0x81, 0x11, 0, 65535, value), 0);
    EXPECT_EQ(value, 2044);
    EXPECT_EQ(cam.ReadCommand(0x01, 0xFF, 0x90, 0x00, 0, 65535, value), 0);
    EXPECT_EQ(value, 64519);
    // Through the table: row 5 (Common 0x11) and row 19 (INFO 0x00).
    EXPECT_EQ(cam.ReadParam(5), 0);
    EXPECT_EQ(cam.GetValue(5, false), 2044);
    EXPECT_EQ(cam.ReadParam(19), 1);
    EXPECT_EQ(cam.GetValue(19, false), 0xFC07);
}

TEST_F(Exchange, OneByteCommonRowDecodesAllThreeBytes) {
    {
        PtyPeer peer(ReplyWith("030000"));
        Open(peer);
        int value = 0;
        EXPECT_EQ(cam.ReadCommand(0x01, 0xFF, 0x81, 0x0B, 0, 6, value), 0);
        EXPECT_EQ(value, 3);
    }
    {
        PtyPeer peer(ReplyWith("030100"));
        Open(peer);
        int value = 0;
        EXPECT_EQ(cam.ReadCommand(0x01, 0xFF, 0x81, 0x0B, 0, 6, value), 0);
        EXPECT_EQ(value, 259);
    }
}

TEST_F(Exchange, ThreeByteCommonReply) {
    PtyPeer peer(ReplyWith("012345"));
    Open(peer);
    int value = 0;
    EXPECT_EQ(cam.ReadCommand(0x01, 0xFF, 0x81, 0x08, 0, 65536, value), 0);
    EXPECT_EQ(value, 74565);
}

TEST_F(Exchange, LowerCaseChecksumAccepted) {
    PtyPeer peer(ReplyWith("07FC00", true));
    Open(peer);
    int value = 0;
    EXPECT_EQ(cam.ReadCommand(0x01, 0xFF, 0x81, 0x11, 0, 65535, value), 0);
    EXPECT_EQ(value, 2044);
    ExpectHostWrote(peer, Concat({{kENQ}, FrameOf("01FF8111000000"), {kACK}}));
}

TEST_F(Exchange, TransactHandsBackTheSixDataCharacters) {
    PtyPeer peer(ReplyWith("a1B2c3"));
    Open(peer);
    char reply[7];
    std::memset(reply, 'x', sizeof reply);
    EXPECT_EQ(cam.Transact("00FF8400000000", reply), 6);
    EXPECT_STREQ(reply, "a1B2c3");
}

TEST_F(Exchange, NonHexDataCharacterIsStatus24) {
    PtyPeer peer(ReplyWith("0G0000"));
    Open(peer);
    char reply[7];
    EXPECT_EQ(cam.Transact("01FF8104000000", reply), 6); // the reply check passes
    int value = 5;
    EXPECT_EQ(cam.ReadCommand(0x01, 0xFF, 0x81, 0x04, 0, 4, value), -24);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(cam.GetStatus(), 24);
}

TEST_F(Exchange, EmptyTextIsStxEtxFA) {
    PtyPeer peer(ScriptHandler(zrtest::AckAll()));
    Open(peer);
    EXPECT_EQ(cam.SendCommand(""), 0);
    ExpectHostWrote(peer, Bytes{kENQ, 0x02, 0x03, 'F', 'A'});
}

TEST_F(Exchange, TwentyTwoCharactersAreSent) {
    PtyPeer peer(ScriptHandler(zrtest::AckAll()));
    Open(peer);
    const char* text = "0123456789ABCDEF012345";
    ASSERT_EQ(std::strlen(text), 22u);
    EXPECT_EQ(cam.SendCommand(text), 0);
    Bytes frame = FrameOf(text);
    EXPECT_EQ(frame.size(), 26u);
    ExpectHostWrote(peer, Concat({{kENQ}, frame}));
}

TEST_F(Exchange, TwentyThreeCharactersNeverReachThePort) {
    PtyPeer peer(ScriptHandler(zrtest::AckAll()));
    Open(peer);
    EXPECT_EQ(cam.SendCommand("0123456789ABCDEF0123456"), -26);
    EXPECT_EQ(cam.GetStatus(), 26);
    char reply[7];
    EXPECT_EQ(cam.Transact("0123456789ABCDEF0123456789", reply), -26);
    peer.WaitForQuiet(100ms);
    EXPECT_EQ(peer.ReceivedCount(), 0u);
    EXPECT_TRUE(wire.toCamera.empty());
}

TEST_F(Exchange, BytesBeforeTheReplyStxAreDiscarded) {
    PtyPeer peer(ScriptHandler([](const HostEvent& e) -> Bytes {
        if (e.kind == Kind::Enq)
            return {kACK};
        if (e.kind == Kind::Frame)
            return Concat({{kACK}, ToBytes("xyz\x03\x06\x15 0"), FrameOf("800000")});
        return {};
    }));
    Open(peer);
    int value = 0;
    EXPECT_EQ(cam.ReadCommand(0x01, 0xFF, 0x81, 0x17, 0, 255, value), 0);
    EXPECT_EQ(value, 128);
    ExpectHostWrote(peer, Concat({{kENQ}, FrameOf("01FF8117000000"), {kACK}}));
}

// A bad reply is answered with NAK and the host waits for the next reply
// without sending the request again.
TEST_F(Exchange, BadReplyIsNakedAndTheHostWaitsWithoutResending) {
    int replies = 0;
    PtyPeer peer(ScriptHandler([replies](const HostEvent& e) mutable -> Bytes {
        if (e.kind == Kind::Enq)
            return {kACK};
        if (e.kind == Kind::Frame)
            return Concat({{kACK}, zrtest::BadSumFrameOf("800000")});
        if (e.kind == Kind::Nak && ++replies == 1)
            return FrameOf("810000");
        return {};
    }));
    Open(peer);
    int value = 0;
    EXPECT_EQ(cam.ReadCommand(0x01, 0xFF, 0x81, 0x17, 0, 255, value), 0);
    EXPECT_EQ(value, 0x81);
    ExpectHostWrote(peer, Concat({{kENQ}, FrameOf("01FF8117000000"), {kNAK, kACK}}));
    EXPECT_EQ(cam.GetStatus(), 25); // the stored code stays after a success
}

// Each bad-reply kind is refused the same way.
TEST_F(Exchange, EveryKindOfBadReplyIsNaked) {
    const Bytes bad[] = {
        zrtest::BadSumFrameOf("800000"),                            // 25
        Concat({{0x02}, ToBytes("800000"), {'x'}, ToBytes("D2")}),  // 23: no ETX
        Concat({{0x02}, ToBytes("800000"), {0x03}, ToBytes("DZ")}), // 24
    };
    const int codes[] = {25, 23, 24};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        int naks = 0;
        Bytes b = bad[i];
        PtyPeer peer(ScriptHandler([b, naks](const HostEvent& e) mutable -> Bytes {
            if (e.kind == Kind::Enq)
                return {kACK};
            if (e.kind == Kind::Frame)
                return Concat({{kACK}, b});
            if (e.kind == Kind::Nak && ++naks == 1)
                return FrameOf("800000");
            return {};
        }));
        CCameraComm comm;
        ASSERT_EQ(comm.OpenDevice(peer.Path(), 9600, 8, 0, 0), 0);
        char reply[7];
        EXPECT_EQ(comm.Transact("01FF8117000000", reply), 6);
        EXPECT_STREQ(reply, "800000");
        EXPECT_EQ(comm.GetStatus(), codes[i]);
        ExpectHostWrote(peer, Concat({{kENQ}, FrameOf("01FF8117000000"), {kNAK, kACK}}));
    }
}

// A camera at 9600 baud whose first `badSends` requests get only replies with
// a wrong checksum, NAKs included: it answers every NAK, the fourth one too,
// as a real camera does. That answer is still on its way when the host gives
// up on the request, so it must not be taken for the answer to the new one.
PtyPeer::Handler CorruptingCamera(int badSends) {
    return ScriptHandler([badSends, frames = 0](const HostEvent& e) mutable -> Bytes {
        if (e.kind == Kind::Enq)
            return {kACK};
        if (e.kind == Kind::Frame)
            ++frames;
        bool bad = frames <= badSends;
        if (e.kind == Kind::Frame)
            return Concat({{kACK}, bad ? zrtest::BadSumFrameOf("800000") : FrameOf("7F0000")});
        if (e.kind == Kind::Nak)
            return bad ? zrtest::BadSumFrameOf("800000") : FrameOf("7F0000");
        return {};
    });
}

// After the fourth bad reply the whole request is sent again, and the read
// succeeds with the answer to it.
TEST_F(Exchange, FourthBadReplyResendsTheRequest) {
    PtyPeer peer(CorruptingCamera(1));
    peer.PaceAt(9600);
    Open(peer);
    int value = 0;
    EXPECT_EQ(cam.ReadCommand(0x01, 0xFF, 0x81, 0x17, 0, 255, value), 0);
    EXPECT_EQ(value, 0x7F);
    Bytes request = FrameOf("01FF8117000000");
    ExpectHostWrote(peer,
                    Concat({{kENQ}, request, {kNAK, kNAK, kNAK, kNAK}, {kENQ}, request, {kACK}}));
}

// Four sends of four bad replies each: the read fails with the reply's code,
// and the camera's answer to the last NAK does not spoil the next exchange.
TEST_F(Exchange, SixteenBadRepliesFailTheRead) {
    PtyPeer peer(CorruptingCamera(4));
    peer.PaceAt(9600);
    Open(peer);
    int value = 9;
    EXPECT_EQ(cam.ReadCommand(0x01, 0xFF, 0x81, 0x17, 0, 255, value), -25);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(cam.GetStatus(), 25);
    Bytes request = FrameOf("01FF8117000000");
    Bytes once = Concat({{kENQ}, request, {kNAK, kNAK, kNAK, kNAK}});
    ExpectHostWrote(peer, Concat({once, once, once, once}));
    EXPECT_EQ(cam.ReadCommand(0x01, 0xFF, 0x81, 0x17, 0, 255, value), 0);
    EXPECT_EQ(value, 0x7F);
}

// An answer other than ACK to the ENQ: four ENQs, no frame, status 20. To
// the frame: one ENQ and four frames, the handshake not repeated; a late
// ACK is a success that keeps the 20 the refusals stored.
TEST_F(Exchange, HandshakeAndFrameAreEachTriedFourTimes) {
    const Bytes f = FrameOf("01FF0117800000");
    const struct {
        const char* name;
        std::function<Bytes(const HostEvent& e, int frame)> camera; // frame counts from 1
        int result;
        Bytes wire;
    } cases[] = {
        {"ENQ answered without ACK",
         [](const HostEvent& e, int) { return e.kind == Kind::Enq ? Bytes{'?'} : Bytes{}; }, -20,
         Bytes{kENQ, kENQ, kENQ, kENQ}},
        {"frame answered without ACK",
         [](const HostEvent& e, int) { return Bytes{e.kind == Kind::Enq ? kACK : kNAK}; }, -20,
         Concat({{kENQ}, f, f, f, f})},
        {"frame accepted at the fourth attempt",
         [](const HostEvent& e, int frame) {
             return Bytes{e.kind == Kind::Enq || frame == 4 ? kACK : kNAK};
         },
         0, Concat({{kENQ}, f, f, f, f})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int frames = 0;
        PtyPeer peer(ScriptHandler([&](const HostEvent& e) -> Bytes {
            if (e.kind == Kind::Frame)
                ++frames;
            if (e.kind != Kind::Enq && e.kind != Kind::Frame)
                return {};
            return c.camera(e, frames);
        }));
        Open(peer);
        cam.SetStatus(0);
        EXPECT_EQ(cam.SendCommand("01FF0117800000"), c.result);
        EXPECT_EQ(cam.GetStatus(), 20);
        ExpectHostWrote(peer, c.wire);
        cam.Close();
    }
}

TEST_F(Exchange, WithoutAnOpenPortEveryExchangeFailsWithStatus3) {
    EXPECT_EQ(cam.SendCommand("01FF0117800000"), -3);
    EXPECT_EQ(cam.GetStatus(), 3);
    char reply[7];
    EXPECT_EQ(cam.Transact("01FF8117000000", reply), -3);
    int v = 1;
    EXPECT_EQ(cam.ReadCommand(0x01, 0xFF, 0x81, 0x17, 0, 255, v), -3);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(cam.WriteParam(8, 1), -3);
    EXPECT_EQ(cam.GetValue(8, false), 128);
    EXPECT_EQ(cam.ReadParam(8), -3);
}

TEST_F(Exchange, StaleInputIsPurgedBeforeTheHandshake) {
    PtyPeer peer(ScriptHandler(zrtest::AckAll([](const std::string&) { return "800000"; })));
    Open(peer);
    // Bytes the camera sent earlier, which nobody read.
    peer.Send(Concat({{kACK}, FrameOf("123456"), {kNAK}}));
    std::this_thread::sleep_for(50ms);
    int value = 0;
    EXPECT_EQ(cam.ReadCommand(0x01, 0xFF, 0x81, 0x17, 0, 255, value), 0);
    EXPECT_EQ(value, 128);
    ExpectHostWrote(peer, Concat({{kENQ}, FrameOf("01FF8117000000"), {kACK}}));
}

} // namespace
