// Camera side of the serial frame protocol, as a byte-in / bytes-out state machine.
//
//   host ENQ                      -> camera ACK
//   host STX text ETX c1 c2       -> camera ACK (frame accepted)
//                                    for a read command: then STX d1d2d3 ETX c1 c2
//   host ACK                      -> transaction done
//   host NAK                      -> camera sends the same reply again
//
// c1 c2 are two hex characters of the one's complement of the 8-bit sum of all bytes
// from STX through ETX. The text is 0..22 characters; a 14-hex-character text is run
// as a command on the model, any other well-formed text is acknowledged and ignored.
//
// A frame with a bad checksum (or non-hex checksum characters, or a text over 22
// characters) gets no answer at all; the host times out and sends the frame again,
// which the camera accepts without a new ENQ. An ENQ is answered in every state and
// abandons any frame or reply in progress. Other bytes outside a frame are ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "CameraModel.h"

namespace zrsim {

inline constexpr std::uint8_t STX = 0x02;
inline constexpr std::uint8_t ETX = 0x03;
inline constexpr std::uint8_t ENQ = 0x05;
inline constexpr std::uint8_t ACK = 0x06;
inline constexpr std::uint8_t NAK = 0x15;

enum class Direction { HostToCamera, CameraToHost };

// Fault injection. The first three are counts used up one at a time.
struct Faults {
    unsigned ignoreEnq = 0;      // ENQs not heard at all (no ACK)
    unsigned dropFrames = 0;     // good frames left unacknowledged and not executed
    unsigned corruptReplies = 0; // replies sent with a wrong (but well-formed) checksum
    unsigned noiseBytes = 0;     // bytes of line noise (never STX) before every reply
};

// Called once per event on the line: a control byte, a whole frame, or a run of
// ignored bytes, as the line's text (zr::WireText: <STX>, <ETX>, ..., <XX>), sometimes
// with a note in parentheses.
using FrameLogger = std::function<void(Direction, const std::string&)>;

class ProtocolEngine {
public:
    static constexpr std::size_t kMaxText = 22;

    explicit ProtocolEngine(CameraModel& model, const Faults& faults = Faults{});

    // One byte from the host; returns what the camera sends in answer (often nothing).
    std::vector<std::uint8_t> Feed(std::uint8_t byte);
    // Several bytes; the answers are concatenated.
    std::vector<std::uint8_t> Feed(std::span<const std::uint8_t> bytes);

    Faults& faults() { return m_faults; }
    const Faults& faults() const { return m_faults; }

    void SetLogger(FrameLogger logger) { m_logger = std::move(logger); }

    // Back to waiting for an ENQ, forgetting any frame or reply in progress.
    void Reset();

    // A reply went out and the host's ACK (or NAK) for it has not come yet.
    bool AwaitingReplyAck() const { return m_state == State::AwaitReplyAck; }

private:
    enum class State { Idle, WaitStx, Text, Sum1, Sum2, AwaitReplyAck };

    void OnEnq(std::vector<std::uint8_t>& out);
    void OnFrame(std::vector<std::uint8_t>& out);
    void SendReply(std::vector<std::uint8_t>& out);
    void Ignore(std::uint8_t byte);
    void FlushIgnored();
    void DropFrame(const char* why);
    void Log(Direction dir, std::span<const std::uint8_t> bytes, const char* note = nullptr);
    std::uint8_t NextNoise();

    CameraModel& m_model;
    Faults m_faults;
    FrameLogger m_logger;
    State m_state = State::Idle;
    std::vector<std::uint8_t> m_frame;   // STX, text, ETX, checksum characters so far
    std::vector<std::uint8_t> m_ignored; // ignored bytes not yet logged
    std::vector<std::uint8_t> m_reply;   // last reply frame, for a resend after NAK
    std::uint32_t m_noiseState = 0x2545F491u;
};

} // namespace zrsim
