// The camera object's transfers over a pseudo-terminal, against a
// scripted peer or the simulated camera; the user-facing wrappers with their
// progress texts and error boxes.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CameraData.h"
#include "CameraInfo.h"
#include "PeerNames.h"
#include "RecordingUi.h"
#include "SimPeer.h"
#include "WireValue.h"

namespace {

using namespace std::chrono_literals;

// The command texts of the frames the host sent, in order.
std::vector<std::string> FrameTexts(const Bytes& bytes) {
    zrtest::HostEventParser parser;
    std::vector<std::string> texts;
    for (uint8_t b : bytes)
        if (auto e = parser.Feed(b); e && e->kind == Kind::Frame)
            texts.push_back(e->text);
    return texts;
}

std::string WriteText(int index, int value) {
    char text[28];
    const CameraParamDef& d = g_ParamDefs[index];
    return CCameraComm::BuildCommand(text, 1, 0xFF, d.writeArea, d.address, d.minimum, d.maximum,
                                     value);
}

std::string ReadText(int index) {
    char text[28];
    const CameraParamDef& d = g_ParamDefs[index];
    return CCameraComm::BuildCommand(text, 1, 0xFF, d.readArea, d.address, d.minimum, d.maximum, 0);
}

// A camera that acknowledges everything and answers reads from a register
// map (command text of the read -> six data characters); the refused command
// text is answered with NAK (a write) or with bad replies (a read). The test
// may change the map between exchanges.
class ScriptedCamera {
public:
    void SetReply(const std::string& readText, const std::string& data) {
        std::lock_guard lock(m_mutex);
        m_replies[readText] = data;
    }
    void SetRefused(const std::string& text) {
        std::lock_guard lock(m_mutex);
        m_refuse = text;
    }

    PtyPeer::Handler Handler() {
        return ScriptHandler([this](const HostEvent& e) { return Answer(e); });
    }

private:
    Bytes Answer(const HostEvent& e) {
        std::lock_guard lock(m_mutex);
        if (e.kind == Kind::Enq)
            return {kACK};
        bool isRead =
            e.kind == Kind::Frame && e.text.size() == 14 && (e.text[4] == '8' || e.text[4] == '9');
        if (e.kind == Kind::Frame && !isRead)
            return {e.text == m_refuse ? kNAK : kACK};
        if (e.kind == Kind::Frame) {
            m_lastRead = e.text;
            m_naks = 0;
            auto it = m_replies.find(e.text);
            std::string data = it == m_replies.end() ? "000000" : it->second;
            return Concat(
                {{kACK}, e.text == m_refuse ? zrtest::BadSumFrameOf(data) : FrameOf(data)});
        }
        // Only the first three NAKs are answered: a reply to the fourth
        // would race the host's purge before it sends the request again.
        if (e.kind == Kind::Nak && m_lastRead == m_refuse && ++m_naks < 4)
            return zrtest::BadSumFrameOf("000000");
        return {};
    }

    std::mutex m_mutex;
    std::map<std::string, std::string> m_replies;
    std::string m_refuse;
    std::string m_lastRead;
    int m_naks = 0;
};

class CameraData : public ::testing::Test {
protected:
    void Open(const std::string& path) { ASSERT_EQ(cam.OpenDevice(path, 9600, 8, 0, 0), 0); }
    CCameraData cam;
};

TEST(TheCamera, DefaultsAfterProgramLoad) {
    EXPECT_EQ(theCamera.GetValue(5, false), 2044);
    EXPECT_EQ(theCamera.GetValue(12, false), 1024);
    EXPECT_EQ(theCamera.GetValue(42, false), 0);
    EXPECT_EQ(theCamera.GetStatus(), 0);
    EXPECT_EQ(theCamera.m_nPort, 0);
    EXPECT_FALSE(theCamera.IsPortOpen());
}

TEST_F(CameraData, WriteParamResultTellsWhetherTheValueChanged) {
    ScriptedCamera camera;
    PtyPeer peer(camera.Handler());
    Open(peer.Path());
    EXPECT_EQ(cam.WriteParam(8, 128), 0);
    EXPECT_EQ(cam.WriteParam(8, 129), 1);
    EXPECT_EQ(cam.GetValue(8, false), 129);
    peer.WaitForReceived(38);
    EXPECT_EQ(FrameTexts(peer.Received()),
              (std::vector<std::string>{"01FF0117800000", "01FF0117810000"}));
}

TEST_F(CameraData, FailedWriteKeepsTheValue) {
    ScriptedCamera camera;
    camera.SetRefused(WriteText(8, 200));
    PtyPeer peer(camera.Handler());
    Open(peer.Path());
    EXPECT_EQ(cam.WriteParam(8, 200), -20);
    EXPECT_EQ(cam.GetValue(8, false), 128);
    EXPECT_EQ(cam.GetStatus(), 20);
}

TEST_F(CameraData, ReadParamResultTellsWhetherTheValueChanged) {
    ScriptedCamera camera;
    camera.SetReply(ReadText(8), "800000");
    camera.SetReply(ReadText(14), "040000"); // 0x0400 most significant byte first = 1024
    PtyPeer peer(camera.Handler());
    Open(peer.Path());
    EXPECT_EQ(cam.ReadParam(8), 0);
    camera.SetReply(ReadText(8), "7F0000");
    EXPECT_EQ(cam.ReadParam(8), 1);
    EXPECT_EQ(cam.GetValue(8, false), 127);
    EXPECT_EQ(cam.ReadParam(14), 1);
    EXPECT_EQ(cam.GetValue(14, false), 1024);
}

TEST_F(CameraData, ReadParamOfTheReservedRowSendsNothing) {
    ScriptedCamera camera;
    PtyPeer peer(camera.Handler());
    Open(peer.Path());
    cam.SetValue(42, 5, false);
    EXPECT_EQ(cam.ReadParam(42), 0);
    EXPECT_EQ(cam.GetValue(42, false), 5);
    peer.WaitForQuiet(50ms);
    EXPECT_EQ(peer.ReceivedCount(), 0u);
    // Also without any port.
    CCameraData closed;
    EXPECT_EQ(closed.ReadParam(42), 0);
    EXPECT_EQ(closed.GetStatus(), 0);
}

TEST_F(CameraData, WriteAllSendsEighteenRowsInIndexOrder) {
    ScriptedCamera camera;
    PtyPeer peer(camera.Handler());
    Open(peer.Path());
    cam.SetValue(9, 33, false); // never sent in bulk
    cam.SetValue(41, 7, false); // never sent in bulk
    cam.SetValue(15, 0, false);
    EXPECT_EQ(cam.WriteAllParams(), 0);
    std::vector<std::string> expected;
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 18})
        expected.push_back(WriteText(i, cam.GetValue(i, false)));
    peer.WaitForReceived(18 * 19);
    peer.WaitForQuiet(50ms);
    EXPECT_EQ(FrameTexts(peer.Received()), expected);
    EXPECT_EQ(expected[5], "01FF011107FC00");
    EXPECT_EQ(expected[13],
              "01FF0124050000"); // index 14: 1280 = 0x0500, most significant byte first
}

// The camera stops accepting at index 3: 0, 1 and 2 are written, 3 is
// tried four times, nothing after it is sent; no kept value changes.
TEST_F(CameraData, WriteAllStopsAtTheFirstFailure) {
    ScriptedCamera camera;
    PtyPeer peer(camera.Handler());
    Open(peer.Path());
    camera.SetRefused(WriteText(3, cam.GetValue(3, false)));
    int before[PARAM_COUNT];
    for (int i = 0; i < PARAM_COUNT; ++i)
        before[i] = cam.GetValue(i, false);
    EXPECT_EQ(cam.WriteAllParams(), -20);
    EXPECT_EQ(cam.GetStatus(), 20);
    peer.WaitForQuiet(50ms);
    std::string t3 = WriteText(3, before[3]);
    EXPECT_EQ(FrameTexts(peer.Received()),
              (std::vector<std::string>{WriteText(0, before[0]), WriteText(1, before[1]),
                                        WriteText(2, before[2]), t3, t3, t3, t3}));
    for (int i = 0; i < PARAM_COUNT; ++i)
        EXPECT_EQ(cam.GetValue(i, false), before[i]) << i;
}

TEST_F(CameraData, ReadAllReadsRowsZeroToFortyOne) {
    ScriptedCamera camera;
    PtyPeer peer(camera.Handler());
    Open(peer.Path());
    EXPECT_EQ(cam.ReadAllParams(), 1);
    peer.WaitForQuiet(50ms);
    std::vector<std::string> expected;
    for (int i = 0; i <= 41; ++i)
        expected.push_back(ReadText(i));
    EXPECT_EQ(FrameTexts(peer.Received()), expected);
    EXPECT_EQ(expected[41], "01FF8160000000");
    EXPECT_EQ(expected[19], "01FF9000000000");
    EXPECT_EQ(cam.GetValue(5, false), 0); // every data "000000"
    // Nothing changes the second time: still 1.
    EXPECT_EQ(cam.ReadAllParams(), 1);
}

// The camera's replies go bad at index 3: rows 0 to 2 take the camera's
// values, row 3 and every later row keep theirs, and nothing after row 3
// is asked for.
TEST_F(CameraData, ReadAllStopsAtTheFirstFailure) {
    ScriptedCamera camera;
    camera.SetReply(ReadText(0), "040000");
    camera.SetReply(ReadText(1), "110000");
    camera.SetReply(ReadText(2), "050000");
    camera.SetReply(ReadText(4), "010000");
    camera.SetRefused(ReadText(3));
    PtyPeer peer(camera.Handler());
    Open(peer.Path());
    EXPECT_EQ(cam.ReadAllParams(), -25);
    EXPECT_EQ(cam.GetStatus(), 25);
    EXPECT_EQ(cam.GetValue(0, false), 4);
    EXPECT_EQ(cam.GetValue(1, false), 0x11);
    EXPECT_EQ(cam.GetValue(2, false), 5);
    EXPECT_EQ(cam.GetValue(3, false), 0);
    EXPECT_EQ(cam.GetValue(4, false), 0);
    EXPECT_EQ(cam.GetValue(5, false), 2044);
    peer.WaitForQuiet(50ms);
    std::vector<std::string> texts = FrameTexts(peer.Received());
    ASSERT_EQ(texts.size(), 3u + 4u);
    for (int i = 3; i < 7; ++i)
        EXPECT_EQ(texts[i], ReadText(3));
}

// Every reply is acknowledged on the wire, also when the next exchange
// follows at once: the purge before the next frame must not discard the
// host's ACK that Write has already reported as written.
TEST_F(CameraData, EveryReplyOfABulkReadIsAcknowledgedOnTheWire) {
    ScriptedCamera camera;
    PtyPeer peer(camera.Handler());
    Open(peer.Path());
    EXPECT_EQ(cam.ReadAllParams(), 1);
    peer.WaitForQuiet(50ms);
    Bytes expected;
    for (int i = 0; i <= 41; ++i)
        expected = Concat({expected, {kENQ}, FrameOf(ReadText(i)), {kACK}});
    EXPECT_EQ(Printable(peer.Received()), Printable(expected));
}

// ---------------------------------------------------------------------------
// Against the simulated camera.

TEST_F(CameraData, WriteThenReadAgainstTheSimulatedCamera) {
    zrtest::SimPeer sim;
    Open(sim.Path());
    const int values[][2] = {{0, 4},  {1, 200},  {4, 1},    {5, 0x1234},
                             {8, 77}, {11, 513}, {14, 640}, {18, 3}};
    for (const auto& [index, value] : values)
        EXPECT_EQ(cam.WriteParam(index, value), 1) << index;
    // The camera keeps Common values of two bytes most significant byte first.
    auto reg =
        sim.WithModel([](zrsim::CameraModel& m) { return m.Get(zrsim::Area::Common, 0x11); });
    EXPECT_EQ(reg, (zrsim::RegBytes{0x12, 0x34, 0x00}));
    CCameraData other;
    cam.Close();
    ASSERT_EQ(other.OpenDevice(sim.Path(), 9600, 8, 0, 0), 0);
    EXPECT_EQ(other.ReadAllParams(), 1);
    for (const auto& [index, value] : values)
        EXPECT_EQ(other.GetValue(index, false), value) << index;
    zr::CameraInfo info = zr::DecodeCameraInfo(other);
    EXPECT_EQ(info.vendor, "MORVALE");
    EXPECT_EQ(info.model, "ZR-VT300DLC");
    EXPECT_EQ(info.serial, "1234567");
    EXPECT_EQ(info.serialDigits, 0);
    EXPECT_EQ(info.version, "1.0.0.0");
}

TEST_F(CameraData, WriteAllAgainstTheSimulatedCamera) {
    zrtest::SimPeer sim;
    Open(sim.Path());
    for (int i = 0; i < PARAM_COUNT; ++i)
        cam.SetValue(i, g_ParamDefs[i].maximum, false);
    cam.SetValue(15, 0, false); // no factory set
    EXPECT_EQ(cam.WriteAllParams(), 0);
    CCameraData fresh;
    cam.Close();
    ASSERT_EQ(fresh.OpenDevice(sim.Path(), 9600, 8, 0, 0), 0);
    EXPECT_EQ(fresh.ReadAllParams(), 1);
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 16, 17, 18})
        EXPECT_EQ(fresh.GetValue(i, false), g_ParamDefs[i].maximum) << i;
    EXPECT_EQ(fresh.GetValue(9, false), 16); // never sent in bulk
}

TEST_F(CameraData, SimulatedCameraWithLineNoiseAndFaults) {
    zrtest::SimPeer sim;
    zrsim::Faults f;
    f.noiseBytes = 3;
    f.corruptReplies = 2;
    f.dropFrames = 0;
    sim.SetFaults(f);
    Open(sim.Path());
    EXPECT_EQ(cam.ReadAllParams(), 1);
    EXPECT_EQ(cam.GetValue(8, false), 128);
    EXPECT_EQ(zr::DecodeCameraInfo(cam).model, "ZR-VT300DLC");
}

// ---------------------------------------------------------------------------
// The wrappers that talk to the user.

TEST_F(CameraData, SendParamShowsProgressOnlyWithAProgressDisplay) {
    ScriptedCamera camera;
    PtyPeer peer(camera.Handler());
    Open(peer.Path());
    {
        zrtest::RecordingUi ui(false); // before the main window exists
        EXPECT_EQ(cam.SendParam(2, 3), 1);
        EXPECT_EQ(cam.UploadParam(2), 1);
        EXPECT_TRUE(ui.statusTexts.empty());
        EXPECT_TRUE(ui.messages.empty());
    }
    {
        zrtest::RecordingUi ui(true);
        EXPECT_EQ(cam.SendParam(2, 4), 1);
        EXPECT_EQ(cam.UploadParam(8), 1);
        EXPECT_EQ(ui.statusTexts,
                  (std::vector<std::string>{"Sending Gain Level data to camera...",
                                            "Uploading Black Level data from camera..."}));
        EXPECT_TRUE(ui.messages.empty());
        // The bulk operations show no progress text.
        EXPECT_EQ(cam.SendAllParams(), 0);
        EXPECT_EQ(cam.UploadAllParams(), 1);
        EXPECT_EQ(ui.statusTexts.size(), 2u);
        EXPECT_TRUE(ui.messages.empty());
    }
    // With no interface installed at all the transfer still runs.
    EXPECT_EQ(cam.SendParam(2, 5), 1);
}

TEST_F(CameraData, FailedSendShowsOneErrorBox) {
    ScriptedCamera camera;
    camera.SetRefused(WriteText(4, 1));
    PtyPeer peer(camera.Handler());
    Open(peer.Path());
    zrtest::RecordingUi ui(true);
    EXPECT_EQ(cam.SendParam(4, 1), -20);
    EXPECT_EQ(cam.GetValue(4, false), 0);
    EXPECT_EQ(ui.statusTexts,
              (std::vector<std::string>{"Sending Trigger Polarity data to camera..."}));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "ERROR - Unexpected character received from camera unit.");
    EXPECT_EQ(ui.messages[0].text.rfind("ERROR - ", 0), 0u);
    EXPECT_EQ(ui.messages[0].caption, "ZR-VT300DLC");
    EXPECT_EQ(ui.messages[0].icon, zr::MessageIcon::Error);
}

TEST_F(CameraData, FailedBulkTransfersShowOneErrorBoxEach) {
    zrtest::RecordingUi ui(true);
    EXPECT_EQ(cam.SendAllParams(), -3);
    EXPECT_EQ(cam.UploadAllParams(), -3);
    EXPECT_EQ(cam.UploadParam(9), -3);
    ASSERT_EQ(ui.messages.size(), 3u);
    for (const auto& m : ui.messages)
        EXPECT_EQ(m.text, "ERROR - Communication port not opened.");
    EXPECT_EQ(ui.statusTexts,
              (std::vector<std::string>{"Uploading Adjust Gain data from camera..."}));
}

TEST_F(CameraData, UploadOfTheReservedRowIsNoFailure) {
    zrtest::RecordingUi ui(true);
    EXPECT_EQ(cam.UploadParam(42), 0);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ui.statusTexts,
              (std::vector<std::string>{"Uploading (Reserved) data from camera..."}));
}

TEST_F(CameraData, ConnectFailuresAreShown) {
    zrtest::RecordingUi ui(false);
    EXPECT_EQ(cam.ConnectSerial(11, 9600), -2);
    EXPECT_EQ(cam.ConnectSerial(0, 9600), -4);
    EXPECT_EQ(cam.ConnectDevice("/dev/does-not-exist-zr", 9600), -4);
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[0].text, "ERROR - Communication port number invalid.");
    EXPECT_EQ(ui.messages[1].text, "ERROR - Can not open communciation port.");
    EXPECT_EQ(ui.messages[2].text, "ERROR - Can not open communciation port.");
}

TEST_F(CameraData, ConnectSuccessShowsNothing) {
    zrtest::SimPeer sim;
    CCommPort::SetPortDevice(9, sim.Path());
    zrtest::RecordingUi ui(false);
    EXPECT_EQ(cam.ConnectSerial(9, 9600), 0);
    CCommPort::SetPortDevice(9, "/dev/ttyS8");
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(cam.UploadAllParams(), 1);
    EXPECT_TRUE(ui.messages.empty());
}

// ---------------------------------------------------------------------------
// Values that cannot travel, the factory-set row in bulk, progress and stop.

// A value is refused when the three data bytes would not carry it unchanged:
// negative anywhere, above 0xFFFF in a two-byte Common row, above 0xFFFFFF
// elsewhere. The bulk write checks every row before its first frame.
TEST_F(CameraData, BulkWriteRefusesAValueThatCannotTravelAndSendsNothing) {
    struct Case {
        int index;
        int value;
        const char* name;
    } cases[] = {
        {8, 0x7FFFFFFF, "Black Level"},                                 // one-byte Common row
        {8, 0x1000000, "Black Level"},       {11, -5, "Virtual Start"}, // two-byte Common row
        {5, 0x10000, "Programable Shutter"}, {18, -1, "FLIP OFF/ON"},
    };
    ScriptedCamera camera;
    PtyPeer peer(camera.Handler());
    Open(peer.Path());
    for (const Case& c : cases) {
        CCameraData& bulk = cam;
        bulk.SetValue(c.index, c.value, false);
        zrtest::RecordingUi ui(true);
        EXPECT_EQ(bulk.WriteAllParams(), CCameraData::VALUE_REFUSED) << c.index;
        EXPECT_EQ(bulk.SendAllParams(), CCameraData::VALUE_REFUSED) << c.index;
        ASSERT_EQ(ui.messages.size(), 1u);
        const std::string& text = ui.messages[0].text;
        EXPECT_NE(text.find(c.name), std::string::npos) << text;
        EXPECT_NE(text.find(std::to_string(c.value)), std::string::npos) << text;
        EXPECT_EQ(ui.messages[0].icon, zr::MessageIcon::Exclamation);
        EXPECT_EQ(bulk.GetStatus(), 0) << "a refusal is no communication failure";
        EXPECT_TRUE(ui.progress.empty());
        bulk.ResetValue(c.index);
    }
    peer.WaitForQuiet(50ms);
    EXPECT_EQ(peer.ReceivedCount(), 0u);
}

// The widest values that still arrive unchanged are sent, also outside the
// table's range; 259 read from a one-byte Common row (reply 030100) goes
// back as it came.
TEST_F(CameraData, ValuesWithinTheWireWidthAreSentUnchanged) {
    ScriptedCamera camera;
    camera.SetReply(ReadText(8), "030100");
    PtyPeer peer(camera.Handler());
    Open(peer.Path());
    ASSERT_EQ(cam.ReadParam(8), 1);
    ASSERT_EQ(cam.GetValue(8, false), 259);
    EXPECT_EQ(cam.WriteParam(8, cam.GetValue(8, false)), 0);
    EXPECT_EQ(cam.WriteParam(8, 0xFFFFFF), 1);
    EXPECT_EQ(cam.WriteParam(11, 0xFFFF), 1);
    EXPECT_EQ(cam.WriteParam(20, 0xFFFFFF), 1); // INFO rows carry three bytes
    EXPECT_EQ(cam.WriteParam(11, 0x10000), CCameraData::VALUE_REFUSED);
    EXPECT_EQ(cam.WriteParam(20, -1), CCameraData::VALUE_REFUSED);
    EXPECT_EQ(cam.GetValue(11, false), 0xFFFF);
    peer.WaitForQuiet(50ms);
    std::vector<std::string> texts = FrameTexts(peer.Received());
    EXPECT_EQ(texts, (std::vector<std::string>{ReadText(8), "01FF0117030100", "01FF0117FFFFFF",
                                               "01FF011FFFFF00", "01FF1001FFFFFF"}));
}

TEST_F(CameraData, SendParamRefusesAValueThatCannotTravel) {
    ScriptedCamera camera;
    PtyPeer peer(camera.Handler());
    Open(peer.Path());
    zrtest::RecordingUi ui(true);
    EXPECT_EQ(cam.SendParam(11, -5), CCameraData::VALUE_REFUSED);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Virtual Start (row 11): the value -5 cannot be sent to the "
                                   "camera, which takes 0 to 65535 there. Nothing was sent.");
    EXPECT_EQ(cam.GetValue(11, false), 1);
    peer.WaitForQuiet(50ms);
    EXPECT_EQ(peer.ReceivedCount(), 0u);
}

// A file saved while a factory set ran holds 1 in row 15: the bulk write
// sends 0 there, so its bytes are those of a file from an idle camera.
TEST_F(CameraData, BulkWriteNeverStartsAFactorySet) {
    ScriptedCamera camera;
    PtyPeer peer(camera.Handler());
    Open(peer.Path());
    cam.SetValue(15, 0, false);
    ASSERT_EQ(cam.WriteAllParams(), 0);
    peer.WaitForQuiet(50ms);
    Bytes idle = peer.Received();

    cam.SetValue(15, 1, false);
    ASSERT_EQ(cam.WriteAllParams(), 0);
    peer.WaitForQuiet(50ms);
    Bytes all = peer.Received();
    Bytes busy(all.begin() + static_cast<std::ptrdiff_t>(idle.size()), all.end());
    std::vector<std::string> texts = FrameTexts(busy);
    ASSERT_EQ(texts.size(), 18u);
    EXPECT_EQ(texts[14], "01FF0145000000");
    EXPECT_EQ(Printable(busy), Printable(idle));
    EXPECT_EQ(cam.GetValue(15, false), 0);
}

TEST_F(CameraData, BulkTransfersReportEveryStep) {
    zrtest::SimPeer sim;
    Open(sim.Path());
    zrtest::RecordingUi ui(false);
    ASSERT_EQ(cam.UploadAllParams(), 1);
    ASSERT_EQ(ui.progress.size(), 42u);
    for (int i = 0; i < 42; ++i) {
        EXPECT_EQ(ui.progress[i].activity, zr::ProgressActivity::ReadingAll);
        EXPECT_EQ(ui.progress[i].index, i);
        EXPECT_EQ(ui.progress[i].done, i + 1);
        EXPECT_EQ(ui.progress[i].total, 42);
    }
    EXPECT_EQ(ui.progress[8].text, "Uploading Black Level data from camera...");
    EXPECT_EQ(ui.progress[8].item, "Black Level");
    ui.progress.clear();
    ASSERT_EQ(cam.SendAllParams(), 0);
    ASSERT_EQ(ui.progress.size(), 18u);
    EXPECT_EQ(ui.progress[9].index, 10); // row 9 is not sent in bulk
    EXPECT_EQ(ui.progress[9].text, "Sending Partial Scan ON/OFF data to camera...");
    EXPECT_EQ(ui.progress.back().done, 18);
    EXPECT_EQ(ui.progress.back().total, 18);
    EXPECT_TRUE(ui.statusTexts.empty());
    EXPECT_TRUE(ui.messages.empty());
}

// Each whole-camera transfer is one long operation; its failure is shown
// once the operation has ended.
TEST_F(CameraData, BulkTransfersAreLongOperations) {
    zrtest::RecordingUi ui(true);
    EXPECT_LT(cam.UploadAllParams(), 0); // no channel: the first step fails
    zrtest::SimPeer sim;
    Open(sim.Path());
    ASSERT_EQ(cam.SendAllParams(), 0);
    EXPECT_EQ(ui.operations, (std::vector<std::string>{
                                 "begin Reading the settings from the camera", "end", "message",
                                 "begin Writing the settings to the camera", "end"}));
}

// A stop asked for between transactions ends a bulk transfer there, with
// no error box: the transaction in progress is finished, no further one begins.
TEST_F(CameraData, BulkTransfersStopBetweenTransactions) {
    ScriptedCamera camera;
    PtyPeer peer(camera.Handler());
    Open(peer.Path());
    zrtest::RecordingUi ui(true);
    ui.stopAfterSteps = 3;
    EXPECT_EQ(cam.UploadAllParams(), CCameraData::STOPPED);
    ui.progress.clear();
    EXPECT_EQ(cam.SendAllParams(), CCameraData::STOPPED);
    EXPECT_TRUE(ui.messages.empty());
    peer.WaitForQuiet(50ms);
    EXPECT_EQ(FrameTexts(peer.Received()),
              (std::vector<std::string>{ReadText(0), ReadText(1), ReadText(2), WriteText(0, 0),
                                        WriteText(1, 0), WriteText(2, 0)}));
}

// The wire limits follow the byte order: a Common row is two bytes wide when
// its range has bits in 0xFF00 and none in 0xFF0000, three bytes when it has
// bits in 0xFF0000; other areas, and one-byte Common rows, carry three bytes.
TEST(WireValue, LimitsFollowTheByteOrder) {
    struct Case {
        int area, min, max, largest;
    } cases[] = {
        {0x01, 0, 255, 0xFFFFFF},   {0x81, 0, 255, 0xFFFFFF},   {0x01, 0, 65535, 0xFFFF},
        {0x81, 1, 1280, 0xFFFF},    {0x01, 0, 65536, 0xFFFFFF}, {0x10, 0, 65535, 0xFFFFFF},
        {0x90, 0, 65535, 0xFFFFFF}, {0x04, 0, 0, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.area << ' ' << c.min << ".." << c.max);
        EXPECT_EQ(zr::LargestWireValue(c.area, c.min, c.max), c.largest);
        EXPECT_TRUE(zr::ValueTravels(c.area, c.min, c.max, 0));
        EXPECT_TRUE(zr::ValueTravels(c.area, c.min, c.max, c.largest));
        EXPECT_FALSE(zr::ValueTravels(c.area, c.min, c.max, c.largest + 1));
        EXPECT_FALSE(zr::ValueTravels(c.area, c.min, c.max, -1));
        // What travels comes back unchanged through the byte order.
        int wire = CCameraComm::OrderBytes(c.area, c.min, c.max, c.largest) & 0xFFFFFF;
        EXPECT_EQ(CCameraComm::OrderBytes(c.area, c.min, c.max, wire), c.largest);
    }
}

} // namespace
