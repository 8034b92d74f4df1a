/*
 * Simulates the camera's side of a serial link, one host byte at a time. An ENQ is answered with
 * ACK and moves the engine to WaitStx. A frame of STX, text, ETX and two hex checksum characters
 * is checked, acknowledged, parsed into a Command and executed on the CameraModel. A read result
 * is sent back as an STX-hex-ETX-checksum frame, held in m_reply until the host sends ACK, and
 * re-sent on NAK. The Faults counters inject lost ENQs, unacknowledged frames, corrupted checksums
 * and line noise. Every event is passed as text to m_logger, if one is set.
 */
#include "ProtocolEngine.h"

#include "WireText.h"

namespace zrsim {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
// Bytes that are skipped are gathered and logged in batches of at most this many.
constexpr std::size_t kIgnoredLogChunk = 64;

// Both letter cases are accepted here, but PutHex always emits uppercase.
std::optional<std::uint8_t> HexValue(std::uint8_t c) {
    if (c >= '0' && c <= '9') {
        return static_cast<std::uint8_t>(c - '0');
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<std::uint8_t>(c - 'A' + 10);
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<std::uint8_t>(c - 'a' + 10);
    }
    return std::nullopt;
}

std::optional<std::uint8_t> HexPair(std::uint8_t hi, std::uint8_t lo) {
    const auto h = HexValue(hi);
    const auto l = HexValue(lo);
    if (!h || !l) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(*h << 4 | *l);
}

void PutHex(std::vector<std::uint8_t>& out, std::uint8_t value) {
    out.push_back(static_cast<std::uint8_t>(kHexDigits[value >> 4]));
    out.push_back(static_cast<std::uint8_t>(kHexDigits[value & 0x0F]));
}

// One's complement of the 8-bit sum of the bytes.
std::uint8_t FrameSum(std::span<const std::uint8_t> bytes) {
    // The sum wraps mod 256. For example, {0x02, 0x03} sums to 0x05, and its complement is 0xFA.
    std::uint8_t sum = 0;
    for (std::uint8_t b : bytes) {
        sum = static_cast<std::uint8_t>(sum + b);
    }
    return static_cast<std::uint8_t>(~sum);
}

// Seven bytes from exactly 14 hex characters.
std::optional<Command> ParseCommand(std::span<const std::uint8_t> text) {
    Command cmd{};
    // Anything other than exactly 14 characters, such as a longer text, is not a command.
    if (text.size() != 2 * cmd.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < cmd.size(); ++i) {
        const auto v = HexPair(text[2 * i], text[2 * i + 1]);
        if (!v) {
            return std::nullopt;
        }
        cmd[i] = *v;
    }
    return cmd;
}

} // namespace

ProtocolEngine::ProtocolEngine(CameraModel& model, const Faults& faults)
    : m_model(model), m_faults(faults) {}

std::vector<std::uint8_t> ProtocolEngine::Feed(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out;
    for (std::uint8_t b : bytes) {
        const std::vector<std::uint8_t> part = Feed(b);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

std::vector<std::uint8_t> ProtocolEngine::Feed(std::uint8_t byte) {
    std::vector<std::uint8_t> out;
    // ENQ is acted on in every state, including mid-frame, so its byte never becomes frame text.
    if (byte == ENQ) {
        OnEnq(out);
        return out;
    }
    switch (m_state) {
    case State::Idle:
        Ignore(byte);
        break;
    case State::WaitStx:
        // Skipped bytes are flushed before the frame starts so the log keeps wire order.
        if (byte == STX) {
            FlushIgnored();
            m_frame.assign(1, STX);
            m_state = State::Text;
        } else {
            Ignore(byte);
        }
        break;
    case State::Text:
        if (byte == STX) {
            DropFrame("incomplete");
            // DropFrame leaves the engine in WaitStx, and this line overrides that, letting the
            // STX that ended the old frame begin a new one.
            m_frame.assign(1, STX);
            m_state = State::Text;
        } else if (byte == ETX) {
            m_frame.push_back(byte);
            m_state = State::Sum1;
        } else {
            m_frame.push_back(byte);
            // The -1 discounts the leading STX. Once the text passes kMaxText, the frame is
            // dropped, and bytes are ignored until the next STX.
            if (m_frame.size() - 1 > kMaxText) {
                DropFrame("text too long");
            }
        }
        break;
    case State::Sum1:
    case State::Sum2:
        // Any byte other than STX, ETX included, is taken as a checksum character.
        if (byte == STX) {
            DropFrame("incomplete");
            m_frame.assign(1, STX);
            m_state = State::Text;
        } else if (m_state == State::Sum1) {
            m_frame.push_back(byte);
            m_state = State::Sum2;
        } else {
            m_frame.push_back(byte);
            // OnFrame leaves the state at Idle, WaitStx or AwaitReplyAck.
            OnFrame(out);
        }
        break;
    case State::AwaitReplyAck:
        if (byte == ACK) {
            FlushIgnored();
            Log(Direction::HostToCamera, std::span(&byte, 1));
            m_reply.clear();
            m_state = State::Idle;
        } else if (byte == NAK) {
            FlushIgnored();
            Log(Direction::HostToCamera, std::span(&byte, 1));
            // A NAK re-sends the held m_reply. Noise and corruption are applied again if their
            // counters allow.
            SendReply(out);
        } else {
            Ignore(byte);
        }
        break;
    }
    return out;
}

void ProtocolEngine::OnEnq(std::vector<std::uint8_t>& out) {
    FlushIgnored();
    const std::uint8_t enq = ENQ;
    // The ENQ is swallowed without an ACK or a state change, so a frame in progress survives.
    if (m_faults.ignoreEnq > 0) {
        --m_faults.ignoreEnq;
        Log(Direction::HostToCamera, std::span(&enq, 1), "not answered");
        return;
    }
    if (m_state == State::Text || m_state == State::Sum1 || m_state == State::Sum2) {
        DropFrame("incomplete");
    }
    Log(Direction::HostToCamera, std::span(&enq, 1));
    m_reply.clear();
    m_state = State::WaitStx;
    out.push_back(ACK);
    Log(Direction::CameraToHost, std::span(&out.back(), 1));
}

void ProtocolEngine::OnFrame(std::vector<std::uint8_t>& out) {
    const std::size_t n = m_frame.size(); // STX, text, ETX, two checksum characters
    // A frame only gets here after STX, ETX and two checksum characters, so n is at least 4 and n
    // - 4 is the text length. The checksum covers STX through ETX.
    const std::span<const std::uint8_t> summed(m_frame.data(), n - 2);
    const auto sent = HexPair(m_frame[n - 2], m_frame[n - 1]);
    if (!sent || *sent != FrameSum(summed)) {
        DropFrame("bad checksum");
        return;
    }
    // A frame with a good checksum is discarded without an ACK while this counter lasts.
    if (m_faults.dropFrames > 0) {
        --m_faults.dropFrames;
        DropFrame("not acknowledged");
        return;
    }
    const std::optional<Command> cmd = ParseCommand(std::span(m_frame.data() + 1, n - 4));
    // A frame with a good checksum that is not 14 hex characters is still acknowledged, but it is
    // never executed.
    Log(Direction::HostToCamera, m_frame, cmd ? nullptr : "not a command");
    m_frame.clear();
    out.push_back(ACK);
    Log(Direction::CameraToHost, std::span(&out.back(), 1));
    m_state = State::Idle;
    if (!cmd) {
        return;
    }
    const std::optional<RegBytes> data = m_model.Execute(*cmd);
    // Writes and unknown area codes produce no reply, and the engine stays Idle.
    if (!data) {
        return;
    }
    // For data {1,0,0}, the reply is STX "010000" ETX. The bytes sum to 0x126, which wraps to
    // 0x26, and its complement gives the checksum "D9".
    m_reply.assign(1, STX);
    for (std::uint8_t b : *data) {
        PutHex(m_reply, b);
    }
    m_reply.push_back(ETX);
    PutHex(m_reply, FrameSum(m_reply));
    m_state = State::AwaitReplyAck;
    SendReply(out);
}

void ProtocolEngine::SendReply(std::vector<std::uint8_t>& out) {
    // The noise counter is never decremented, so noise comes before every send, re-sends included.
    // It is logged apart from the reply.
    if (m_faults.noiseBytes > 0) {
        const std::size_t from = out.size();
        for (unsigned i = 0; i < m_faults.noiseBytes; ++i) {
            out.push_back(NextNoise());
        }
        Log(Direction::CameraToHost, std::span(out).subspan(from), "noise");
    }
    const std::size_t from = out.size();
    out.insert(out.end(), m_reply.begin(), m_reply.end());
    const char* note = nullptr;
    // Only the copy in out is changed; for example, "D9" becomes "DA". m_reply keeps the good
    // checksum, so a NAK re-send is correct once the counter runs out.
    if (m_faults.corruptReplies > 0) {
        --m_faults.corruptReplies;
        const std::size_t n = out.size();
        const auto good = HexPair(out[n - 2], out[n - 1]);
        out.resize(n - 2);
        PutHex(out, static_cast<std::uint8_t>(*good + 1));
        note = "corrupted checksum";
    }
    Log(Direction::CameraToHost, std::span(out).subspan(from), note);
}

void ProtocolEngine::Ignore(std::uint8_t byte) {
    m_ignored.push_back(byte);
    if (m_ignored.size() >= kIgnoredLogChunk) {
        FlushIgnored();
    }
}

void ProtocolEngine::FlushIgnored() {
    if (!m_ignored.empty()) {
        Log(Direction::HostToCamera, m_ignored, "ignored");
        m_ignored.clear();
    }
}

void ProtocolEngine::DropFrame(const char* why) {
    Log(Direction::HostToCamera, m_frame, why);
    m_frame.clear();
    // Returning to WaitStx lets the next STX start a frame without a new ENQ.
    m_state = State::WaitStx;
}

// Pending ignored bytes are discarded without being logged. The Faults counters and the noise
// state are kept.
void ProtocolEngine::Reset() {
    m_state = State::Idle;
    m_frame.clear();
    m_ignored.clear();
    m_reply.clear();
}

void ProtocolEngine::Log(Direction dir, std::span<const std::uint8_t> bytes, const char* note) {
    if (!m_logger) {
        return;
    }
    std::string line = zr::WireText(bytes);
    if (note != nullptr) {
        line += " (";
        line += note;
        line += ')';
    }
    m_logger(dir, line);
}

// Line noise from a fixed xorshift sequence, so runs are repeatable. STX would start
// a reply early and XON/XOFF could stall a terminal, so those are replaced by 0x7F.
std::uint8_t ProtocolEngine::NextNoise() {
    m_noiseState ^= m_noiseState << 13;
    m_noiseState ^= m_noiseState >> 17;
    m_noiseState ^= m_noiseState << 5;
    // The noise byte is taken from the top byte of the 32-bit state.
    const auto b = static_cast<std::uint8_t>(m_noiseState >> 24);
    return (b == STX || b == 0x11 || b == 0x13) ? std::uint8_t{0x7F} : b;
}

} // namespace zrsim
