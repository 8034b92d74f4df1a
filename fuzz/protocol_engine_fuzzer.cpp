// The simulated camera's protocol engine fed arbitrary host bytes, one at a
// time. The first input byte picks the injected faults (two bits each:
// unanswered ENQs, dropped frames, corrupted replies, noise bytes).
//
// Next to the engine runs the host's view of the line: which bytes make an
// answered ENQ, a complete frame with a good checksum, a read command. From
// it every answer is checked exactly:
//  - an ENQ gets ACK alone (unless an unanswered one is still due);
//  - a frame gets ACK only after an answered ENQ, only when its text is at
//    most 22 characters and its checksum is right, and a good frame is never
//    left unanswered unless a dropped frame is due;
//  - a read command of a known area is followed by a well-formed reply:
//    STX, six upper-case hex digits, ETX, two hex digits of the right
//    checksum (wrong only while a corrupted reply is due);
//  - a NAK brings the same reply data again; nothing else gets an answer;
//  - a register reads back what was last written to it (until a write to
//    the factory-set register, which may reset the camera's settings);
//  - every log line is printable.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "CameraModel.h"
#include "FuzzCheck.h"
#include "ProtocolEngine.h"

namespace {

using zrsim::ACK;
using zrsim::ENQ;
using zrsim::ETX;
using zrsim::NAK;
using zrsim::STX;

constexpr std::size_t kMaxText = 22;
constexpr std::size_t kReplySize = 10;

std::optional<unsigned> HexDigit(uint8_t c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return std::nullopt;
}

std::optional<uint8_t> HexByte(uint8_t hi, uint8_t lo) {
    auto h = HexDigit(hi), l = HexDigit(lo);
    if (!h || !l)
        return std::nullopt;
    return static_cast<uint8_t>(*h * 16 + *l);
}

bool IsUpperHex(uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

uint8_t Sum(std::span<const uint8_t> bytes) {
    unsigned s = 0;
    for (uint8_t b : bytes)
        s += b;
    return static_cast<uint8_t>(~s);
}

bool KnownArea(uint8_t code) {
    switch (code & 0x7F) {
    case 0x01:
    case 0x03:
    case 0x04:
    case 0x10:
        return true;
    default:
        return false;
    }
}

// What the camera must send for one host byte.
struct Expected {
    bool ack = false;
    bool reply = false;
};

class HostView {
public:
    explicit HostView(const zrsim::Faults& faults) : m_faults(faults) {}

    Expected Feed(uint8_t byte) {
        if (byte == ENQ)
            return OnEnq();
        if (m_armed)
            return OnFrameByte(byte);
        if (m_replyDue && byte == ACK)
            m_replyDue = false;
        else if (m_replyDue && byte == NAK)
            return {false, true};
        return {};
    }

    // The data a reply must carry, when the host knows it.
    std::optional<zrsim::RegBytes> KnownReplyData() const { return m_replyData; }
    void TakeReplyData(const zrsim::RegBytes& data) { m_replyData = data; }
    bool CorruptReplyDue() {
        if (m_faults.corruptReplies == 0)
            return false;
        --m_faults.corruptReplies;
        return true;
    }
    unsigned NoiseBytes() const { return m_faults.noiseBytes; }

private:
    Expected OnEnq() {
        if (m_faults.ignoreEnq > 0) {
            --m_faults.ignoreEnq;
            return {};
        }
        m_armed = true;
        m_frame.reset();
        m_replyDue = false;
        return {true, false};
    }

    Expected OnFrameByte(uint8_t byte) {
        if (byte == STX) {
            m_frame.emplace(1, STX);
            m_etxAt = 0;
            return {};
        }
        if (!m_frame)
            return {};
        m_frame->push_back(byte);
        if (m_etxAt == 0) {
            if (byte == ETX)
                m_etxAt = m_frame->size() - 1;
            else if (m_frame->size() - 1 > kMaxText)
                m_frame.reset();
            return {};
        }
        if (m_frame->size() < m_etxAt + 3)
            return {};
        std::vector<uint8_t> frame = std::move(*m_frame);
        m_frame.reset();
        return OnCompleteFrame(frame);
    }

    Expected OnCompleteFrame(const std::vector<uint8_t>& frame) {
        auto sent = HexByte(frame[m_etxAt + 1], frame[m_etxAt + 2]);
        if (!sent || *sent != Sum(std::span(frame).first(m_etxAt + 1)))
            return {};
        if (m_faults.dropFrames > 0) {
            --m_faults.dropFrames;
            return {};
        }
        m_armed = false;
        m_replyData.reset();
        auto text = std::span(frame).subspan(1, m_etxAt - 1);
        std::array<uint8_t, 7> cmd{};
        if (text.size() != 2 * cmd.size())
            return {true, false};
        for (std::size_t i = 0; i < cmd.size(); ++i) {
            auto b = HexByte(text[2 * i], text[2 * i + 1]);
            if (!b)
                return {true, false};
            cmd[i] = *b;
        }
        return OnCommand(cmd);
    }

    Expected OnCommand(const std::array<uint8_t, 7>& cmd) {
        uint8_t area = cmd[2], addr = cmd[3];
        if (!KnownArea(area))
            return {true, false};
        auto key = std::make_pair(static_cast<uint8_t>(area & 0x7F), addr);
        bool info = (area & 0x7F) == 0x10;
        if (area & 0x80) {
            m_replyDue = true;
            auto known = m_written.find(key);
            if (known != m_written.end() && (info || !m_factorySetTouched))
                m_replyData = known->second;
            return {true, true};
        }
        m_written[key] = zrsim::RegBytes{cmd[4], cmd[5], cmd[6]};
        if (area == 0x01 && addr == zrsim::CameraModel::kFactorySetAddr)
            m_factorySetTouched = true;
        return {true, false};
    }

    zrsim::Faults m_faults;
    bool m_armed = false;                        // an answered ENQ and no frame accepted since
    std::optional<std::vector<uint8_t>> m_frame; // from the frame's STX on
    std::size_t m_etxAt = 0;                     // where its ETX is, 0: not yet
    bool m_replyDue = false;                     // a reply waits for ACK or NAK
    std::optional<zrsim::RegBytes> m_replyData;
    std::map<std::pair<uint8_t, uint8_t>, zrsim::RegBytes> m_written;
    bool m_factorySetTouched = false;
};

void CheckReply(std::span<const uint8_t> out, HostView& host) {
    unsigned noise = host.NoiseBytes();
    FUZZ_CHECK(out.size() == noise + kReplySize, "a reply is its noise and 10 bytes");
    for (unsigned i = 0; i < noise; ++i)
        FUZZ_CHECK(out[i] != STX, "noise never starts a reply");
    auto reply = out.subspan(noise);
    FUZZ_CHECK(reply[0] == STX && reply[7] == ETX, "a reply is framed by STX and ETX");
    zrsim::RegBytes data{};
    for (int i = 0; i < 3; ++i) {
        FUZZ_CHECK(IsUpperHex(reply[1 + 2 * i]) && IsUpperHex(reply[2 + 2 * i]),
                   "reply data are upper-case hex");
        data[i] = *HexByte(reply[1 + 2 * i], reply[2 + 2 * i]);
    }
    FUZZ_CHECK(IsUpperHex(reply[8]) && IsUpperHex(reply[9]), "the reply checksum is hex");
    bool sumRight = *HexByte(reply[8], reply[9]) == Sum(reply.first(8));
    FUZZ_CHECK(sumRight != host.CorruptReplyDue(), "the checksum is wrong only when corrupted");
    if (auto known = host.KnownReplyData())
        FUZZ_CHECK(data == *known, "a register reads back what was written, a NAK the same reply");
    host.TakeReplyData(data);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    zrsim::Faults faults;
    faults.ignoreEnq = data[0] & 3;
    faults.dropFrames = (data[0] >> 2) & 3;
    faults.corruptReplies = (data[0] >> 4) & 3;
    faults.noiseBytes = (data[0] >> 6) & 3;

    zrsim::CameraModel model;
    zrsim::ProtocolEngine engine(model, faults);
    engine.SetLogger([](zrsim::Direction, const std::string& line) {
        for (char c : line)
            FUZZ_CHECK(c >= 0x20 && c < 0x7F, "log lines are printable");
    });
    HostView host(faults);

    for (uint8_t byte : std::span(data + 1, size - 1)) {
        std::vector<uint8_t> out = engine.Feed(byte);
        Expected want = host.Feed(byte);
        std::span<const uint8_t> rest(out);
        if (want.ack) {
            FUZZ_CHECK(!rest.empty() && rest[0] == ACK, "ACK expected");
            rest = rest.subspan(1);
        }
        if (want.reply)
            CheckReply(rest, host);
        else
            FUZZ_CHECK(rest.empty(), "no further answer expected");
    }
    return 0;
}
