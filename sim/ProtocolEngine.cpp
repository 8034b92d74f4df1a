#include "ProtocolEngine.h"

#include "WireText.h"

namespace zrsim {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::size_t kIgnoredLogChunk = 64;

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
    std::uint8_t sum = 0;
    for (std::uint8_t b : bytes) {
        sum = static_cast<std::uint8_t>(sum + b);
    }
    return static_cast<std::uint8_t>(~sum);
}

// Seven bytes from exactly 14 hex characters.
std::optional<Command> ParseCommand(std::span<const std::uint8_t> text) {
    Command cmd{};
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
    : model_(model), faults_(faults) {}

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
    if (byte == ENQ) {
        OnEnq(out);
        return out;
    }
    switch (state_) {
    case State::Idle:
        Ignore(byte);
        break;
    case State::WaitStx:
        if (byte == STX) {
            FlushIgnored();
            frame_.assign(1, STX);
            state_ = State::Text;
        } else {
            Ignore(byte);
        }
        break;
    case State::Text:
        if (byte == STX) {
            DropFrame("incomplete");
            frame_.assign(1, STX);
            state_ = State::Text;
        } else if (byte == ETX) {
            frame_.push_back(byte);
            state_ = State::Sum1;
        } else {
            frame_.push_back(byte);
            if (frame_.size() - 1 > kMaxText) {
                DropFrame("text too long");
            }
        }
        break;
    case State::Sum1:
    case State::Sum2:
        if (byte == STX) {
            DropFrame("incomplete");
            frame_.assign(1, STX);
            state_ = State::Text;
        } else if (state_ == State::Sum1) {
            frame_.push_back(byte);
            state_ = State::Sum2;
        } else {
            frame_.push_back(byte);
            OnFrame(out);
        }
        break;
    case State::AwaitReplyAck:
        if (byte == ACK) {
            FlushIgnored();
            Log(Direction::HostToCamera, std::span(&byte, 1));
            reply_.clear();
            state_ = State::Idle;
        } else if (byte == NAK) {
            FlushIgnored();
            Log(Direction::HostToCamera, std::span(&byte, 1));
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
    if (faults_.ignoreEnq > 0) {
        --faults_.ignoreEnq;
        Log(Direction::HostToCamera, std::span(&enq, 1), "not answered");
        return;
    }
    if (state_ == State::Text || state_ == State::Sum1 || state_ == State::Sum2) {
        DropFrame("incomplete");
    }
    Log(Direction::HostToCamera, std::span(&enq, 1));
    reply_.clear();
    state_ = State::WaitStx;
    out.push_back(ACK);
    Log(Direction::CameraToHost, std::span(&out.back(), 1));
}

void ProtocolEngine::OnFrame(std::vector<std::uint8_t>& out) {
    const std::size_t n = frame_.size(); // STX, text, ETX, two checksum characters
    const std::span<const std::uint8_t> summed(frame_.data(), n - 2);
    const auto sent = HexPair(frame_[n - 2], frame_[n - 1]);
    if (!sent || *sent != FrameSum(summed)) {
        DropFrame("bad checksum");
        return;
    }
    if (faults_.dropFrames > 0) {
        --faults_.dropFrames;
        DropFrame("not acknowledged");
        return;
    }
    const std::optional<Command> cmd = ParseCommand(std::span(frame_.data() + 1, n - 4));
    Log(Direction::HostToCamera, frame_, cmd ? nullptr : "not a command");
    frame_.clear();
    out.push_back(ACK);
    Log(Direction::CameraToHost, std::span(&out.back(), 1));
    state_ = State::Idle;
    if (!cmd) {
        return;
    }
    const std::optional<RegBytes> data = model_.Execute(*cmd);
    if (!data) {
        return;
    }
    reply_.assign(1, STX);
    for (std::uint8_t b : *data) {
        PutHex(reply_, b);
    }
    reply_.push_back(ETX);
    PutHex(reply_, FrameSum(reply_));
    state_ = State::AwaitReplyAck;
    SendReply(out);
}

void ProtocolEngine::SendReply(std::vector<std::uint8_t>& out) {
    if (faults_.noiseBytes > 0) {
        const std::size_t from = out.size();
        for (unsigned i = 0; i < faults_.noiseBytes; ++i) {
            out.push_back(NextNoise());
        }
        Log(Direction::CameraToHost, std::span(out).subspan(from), "noise");
    }
    const std::size_t from = out.size();
    out.insert(out.end(), reply_.begin(), reply_.end());
    const char* note = nullptr;
    if (faults_.corruptReplies > 0) {
        --faults_.corruptReplies;
        const std::size_t n = out.size();
        const auto good = HexPair(out[n - 2], out[n - 1]);
        out.resize(n - 2);
        PutHex(out, static_cast<std::uint8_t>(*good + 1));
        note = "corrupted checksum";
    }
    Log(Direction::CameraToHost, std::span(out).subspan(from), note);
}

void ProtocolEngine::Ignore(std::uint8_t byte) {
    ignored_.push_back(byte);
    if (ignored_.size() >= kIgnoredLogChunk) {
        FlushIgnored();
    }
}

void ProtocolEngine::FlushIgnored() {
    if (!ignored_.empty()) {
        Log(Direction::HostToCamera, ignored_, "ignored");
        ignored_.clear();
    }
}

void ProtocolEngine::DropFrame(const char* why) {
    Log(Direction::HostToCamera, frame_, why);
    frame_.clear();
    state_ = State::WaitStx;
}

void ProtocolEngine::Reset() {
    state_ = State::Idle;
    frame_.clear();
    ignored_.clear();
    reply_.clear();
}

void ProtocolEngine::Log(Direction dir, std::span<const std::uint8_t> bytes, const char* note) {
    if (!logger_) {
        return;
    }
    std::string line = zr::WireText(bytes);
    if (note != nullptr) {
        line += " (";
        line += note;
        line += ')';
    }
    logger_(dir, line);
}

// Line noise from a fixed xorshift sequence, so runs are repeatable. STX would start
// a reply early and XON/XOFF could stall a terminal, so those are replaced by 0x7F.
std::uint8_t ProtocolEngine::NextNoise() {
    noiseState_ ^= noiseState_ << 13;
    noiseState_ ^= noiseState_ >> 17;
    noiseState_ ^= noiseState_ << 5;
    const auto b = static_cast<std::uint8_t>(noiseState_ >> 24);
    return (b == STX || b == 0x11 || b == 0x13) ? std::uint8_t{0x7F} : b;
}

} // namespace zrsim
