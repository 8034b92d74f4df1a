/*
 * Speaks the camera's framed serial protocol: ENQ answered by ACK, then STX, the text, ETX and a
 * two-hex-digit checksum, answered by ACK; a read then waits for a reply frame, checks it and
 * answers with ACK or NAK. Retries are bounded by fixed counts, and NoteExchange marks the link in
 * doubt after a failed exchange and tells the observer. BuildCommand and DecodeReadReply turn
 * register values into hex text and back, swapping byte order for two areas.
 */
#include "CameraComm.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// The ENQ and the frame each get up to 4 writes; a transaction sends the command up to 4 times and
// takes up to 4 reply frames per send.
constexpr int kHandshakeAttempts = 4;
constexpr int kFrameAttempts = 4;
constexpr int kSends = 4;
constexpr int kRepliesPerSend = 4;
constexpr int kEnqTimeoutMs = 1000;
constexpr int kFrameAckTimeoutMs = 3000;
constexpr int kWriteTimeoutMs = 1000;
constexpr int kFirstReplyByteMs = 4000;
constexpr int kReplyByteMs = 1000;
constexpr int kBitsPerByte = 10;   // start bit, 8 data bits, stop bit
constexpr int kDefaultBaud = 9600; // the rate of a line that was set to none
constexpr int kTurnaroundMs = 50;  // allowance for the camera to start answering

// Accepts both cases; HexToInt reads both.
bool IsHexDigit(uint8_t c) {
    return std::isxdigit(c) != 0;
}

// The low 8 bits of v as two upper-case hexadecimal characters, as "%02X"
// writes them (without the cost of formatting: this runs for every frame).
void PutHexPair(char* out, unsigned v) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out[0] = kDigits[(v >> 4) & 0xF];
    out[1] = kDigits[v & 0xF];
}

} // namespace

int CCameraComm::OpenSerial(unsigned int nPort, int nBaudRate) {
    return Open(nPort, nBaudRate, 8, zr::ONESTOPBIT, zr::NOPARITY);
}

// Byte sum modulo 256, inverted: bytes that add up to 0x1234 give 0x34 ^ 0xFF = 0xCB.
int CCameraComm::CheckSum(const uint8_t* pBytes, int nCount) {
    unsigned sum = 0;
    for (int i = 0; i < nCount; ++i)
        sum += pBytes[i];
    return static_cast<int>((sum & 0xFF) ^ 0xFF);
}

// Does no checking, so callers test the digits first; a letter goes through upper case minus 55,
// so "a" and "A" both give 10.
int CCameraComm::HexToInt(const char* pChars, int nCount) {
    int result = 0;
    for (int i = 0; i < nCount; ++i) {
        char c = pChars[i];
        if (c >= '0' && c <= '9')
            result = result * 16 + (c - '0');
        else
            result = result * 16 + (std::toupper(static_cast<unsigned char>(c)) - 55);
    }
    return result;
}

// For areas 0x01 and 0x81 it reverses the bytes of a value whose range reaches three bytes
// (0x123456 becomes 0x563412) or two bytes (0x1234 becomes 0x3412). The swap undoes itself, so
// building and decoding both use it.
int CCameraComm::OrderBytes(int nArea, int nMin, int nMax, int nValue) {
    uint8_t area = static_cast<uint8_t>(nArea);
    if (area != 0x01 && area != 0x81)
        return nValue;
    unsigned v = static_cast<unsigned>(nValue);
    if ((nMin | nMax) & 0xFF0000)
        return static_cast<int>(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF));
    if ((nMin | nMax) & 0xFF00)
        return static_cast<int>(((v & 0xFF) << 8) | ((v >> 8) & 0xFF));
    return nValue;
}

// Writes 14 characters and a terminator: mode, fixed, area and address as hex pairs, then the
// value's three bytes, low byte first; value 0x012345 with no swap ends in "452301".
char* CCameraComm::BuildCommand(char* pszBuffer, int nMode, int nFixed, int nArea, int nAddress,
                                int nMin, int nMax, int nValue) {
    PutHexPair(pszBuffer, static_cast<unsigned>(nMode));
    PutHexPair(pszBuffer + 2, static_cast<unsigned>(nFixed));
    PutHexPair(pszBuffer + 4, static_cast<unsigned>(nArea));
    PutHexPair(pszBuffer + 6, static_cast<unsigned>(nAddress));
    int h = OrderBytes(nArea, nMin, nMax, nValue);
    for (int i = 0; i < 3; ++i) {
        PutHexPair(pszBuffer + 8 + 2 * i, static_cast<unsigned>(h & 0xFF));
        h /= 256;
    }
    pszBuffer[14] = '\0';
    return pszBuffer;
}

// 0 on ACK; any other byte sets COMM_UNEXPECTED_CHAR, and no byte at all sets COMM_SOFTWARE_ERROR.
int CCameraComm::WaitAck(int nTimeoutMs) {
    uint8_t byte = 0;
    int n = Read(&byte, 1, nTimeoutMs);
    if (n == 1)
        return byte == ACK ? 0 : SetStatus(COMM_UNEXPECTED_CHAR);
    return SetStatus(COMM_SOFTWARE_ERROR);
}

// A text too long never reaches the line; any other failure leaves the
// camera at the other end in doubt.
int CCameraComm::SendCommand(const char* pszText) {
    if (std::strlen(pszText) > static_cast<std::size_t>(MAX_TEXT_LENGTH))
        return SetStatus(COMM_TEXT_TOO_LONG);
    return NoteExchange(SendFrame(pszText));
}

// STX, the text, ETX, then the checksum of STX through ETX as two hex characters; the text "AB"
// makes a 6-byte frame. The text must already fit MAX_TEXT_LENGTH so the frame fits a buffer of
// MAX_TEXT_LENGTH + 4.
int CCameraComm::BuildFrame(uint8_t* pFrame, const char* pszText) {
    std::size_t length = std::strlen(pszText);
    pFrame[0] = STX;
    std::memcpy(pFrame + 1, pszText, length);
    pFrame[length + 1] = ETX;
    char sum[2];
    PutHexPair(sum, static_cast<unsigned>(CheckSum(pFrame, static_cast<int>(length) + 2)));
    pFrame[length + 2] = static_cast<uint8_t>(sum[0]);
    pFrame[length + 3] = static_cast<uint8_t>(sum[1]);
    return static_cast<int>(length) + 4;
}

int CCameraComm::SendFrame(const char* pszText) {
    // Stale bytes in both directions are dropped, so the ACK read next answers this ENQ.
    Purge(zr::PURGE_TXCLEAR | zr::PURGE_RXCLEAR);

    uint8_t frame[MAX_TEXT_LENGTH + 4];
    const int frameLength = BuildFrame(frame, pszText);

    // A write that ends short without any stored reason is a time-out.
    auto failKeepingReason = [this] {
        return SetStatus(m_nStatus == COMM_OK ? COMM_TIMEOUT : COMM_SOFTWARE_ERROR);
    };

    bool handshake = false;
    // A lost device ends the attempts at once instead of using up the rest.
    for (int attempt = 0; attempt < kHandshakeAttempts && !handshake; ++attempt) {
        const uint8_t enq = ENQ;
        if (Write(&enq, 1, kWriteTimeoutMs) == 1 && WaitAck(kEnqTimeoutMs) == 0)
            handshake = true;
        if (IsDeviceLost())
            return SetStatus(COMM_SOFTWARE_ERROR);
    }
    if (!handshake)
        return failKeepingReason();

    // On a short write or a missing ACK the whole frame goes out again without a new ENQ.
    for (int attempt = 0; attempt < kFrameAttempts; ++attempt) {
        if (Write(frame, frameLength, kWriteTimeoutMs) == frameLength &&
            WaitAck(kFrameAckTimeoutMs) == 0)
            return 0;
        if (IsDeviceLost())
            return SetStatus(COMM_SOFTWARE_ERROR);
    }
    return failKeepingReason();
}

// Waits for the STX of a reply. Bytes other than STX are discarded. The whole
// wait is bounded by the first-byte time-out, also when the port keeps
// reporting something other than a time-out or the device keeps talking.
CCameraComm::ReplyWait CCameraComm::WaitForReplyStart() {
    auto deadline = GetClock().Now() + std::chrono::milliseconds(kFirstReplyByteMs);
    int timeout = kFirstReplyByteMs;
    for (;;) {
        uint8_t byte = 0;
        int n = Read(&byte, 1, timeout);
        if (IsDeviceLost())
            return ReplyWait::DeviceLost;
        if (n == -COMM_TIMEOUT)
            return ReplyWait::TimedOut;
        if (n == 1 && byte == STX)
            return ReplyWait::Stx;
        // Each read gets only the time left: after 2500 ms of other bytes, the next read waits at
        // most 1500 ms.
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - GetClock().Now())
                .count();
        if (left <= 0)
            return ReplyWait::TimedOut;
        timeout = static_cast<int>(left);
    }
}

// The camera answers every NAK, the last one too: before the request goes out
// again its answer is taken in and thrown away, or it would meet the new
// handshake. The purge alone does not do it, as the answer is still on its way
// (and a Camera Link channel has no purge). Quiet means: for one reply's time
// at the line's rate plus the camera's turnaround, never longer than the
// per-byte time-out.
void CCameraComm::DrainAnswers() {
    int baud = LineBaudRate() > 0 ? LineBaudRate() : kDefaultBaud;
    // Rounded up: a 10-byte reply at 9600 baud is 100 bits, about 10.4 ms, so 11 ms; with the 50
    // ms turnaround that makes 61 ms, under the 1000 ms cap.
    int replyMs = (REPLY_LENGTH * kBitsPerByte * 1000 + baud - 1) / baud;
    Drain(std::min(replyMs + kTurnaroundMs, kReplyByteMs), kFirstReplyByteMs);
}

// A single try with no retries, no NAK and no doubt marking. It is Silent when nothing answers the
// ENQ or the text cannot go out, Noise when another byte answers, Garbled when the exchange breaks
// after the ACK, and Replied with the data in pszReply.
CCameraComm::ProbeAnswer CCameraComm::ProbeTransact(const char* pszText, char* pszReply) {
    if (std::strlen(pszText) > static_cast<std::size_t>(MAX_TEXT_LENGTH))
        return ProbeAnswer::Silent;
    Purge(zr::PURGE_TXCLEAR | zr::PURGE_RXCLEAR);
    const uint8_t enq = ENQ;
    if (Write(&enq, 1, kWriteTimeoutMs) != 1)
        return ProbeAnswer::Silent;
    uint8_t byte = 0;
    if (Read(&byte, 1, kEnqTimeoutMs) != 1)
        return ProbeAnswer::Silent;
    if (byte != ACK)
        return ProbeAnswer::Noise;

    uint8_t frame[MAX_TEXT_LENGTH + 4];
    const int frameLength = BuildFrame(frame, pszText);
    if (Write(frame, frameLength, kWriteTimeoutMs) != frameLength ||
        Read(&byte, 1, kFrameAckTimeoutMs) != 1 || byte != ACK)
        return ProbeAnswer::Garbled;
    if (WaitForReplyStart() != ReplyWait::Stx)
        return ProbeAnswer::Garbled;
    // Byte 0 is the STX that WaitForReplyStart already consumed, so the checked bytes match what
    // the camera framed.
    uint8_t buffer[REPLY_LENGTH] = {STX};
    if (Read(buffer + 1, REPLY_LENGTH - 1, kReplyByteMs) < REPLY_LENGTH - 1 ||
        CheckReply(buffer, REPLY_LENGTH) != 0)
        return ProbeAnswer::Garbled;
    const uint8_t ack = ACK;
    if (Write(&ack, 1, kWriteTimeoutMs) != 1)
        return ProbeAnswer::Garbled;
    std::memcpy(pszReply, buffer + 1, REPLY_DATA_LENGTH);
    pszReply[REPLY_DATA_LENGTH] = '\0';
    return ProbeAnswer::Replied;
}

int CCameraComm::Transact(const char* pszText, char* pszReply) {
    return NoteExchange(TransactFrames(pszText, pszReply));
}

// Only failures are noted; success does not clear the doubt here.
int CCameraComm::NoteExchange(int nResult) {
    if (nResult < 0)
        SetInDoubt(true);
    return nResult;
}

// The observer hears only real changes, so a run of failures calls it once.
void CCameraComm::SetInDoubt(bool bInDoubt) {
    if (m_bInDoubt == bInDoubt)
        return;
    m_bInDoubt = bInDoubt;
    if (m_doubtObserver)
        m_doubtObserver();
}

// Sends the command up to 4 times and reads up to 4 reply frames after each send, answering a bad
// frame with NAK so the camera resends it. If no STX comes in time, the line counts as quiet and
// the next send skips the drain. A reply with a wrong checksum is NAKed, and the camera's resent
// frame, when good, is ACKed and its data returned.
int CCameraComm::TransactFrames(const char* pszText, char* pszReply) {
    bool lineBusy = false; // the camera may still be sending
    for (int send = 0; send < kSends; ++send) {
        if (send > 0 && lineBusy)
            DrainAnswers();
        if (SendCommand(pszText) < 0)
            return SetStatus(COMM_SOFTWARE_ERROR);
        lineBusy = true;
        for (int reply = 0; reply < kRepliesPerSend; ++reply) {
            ReplyWait wait = WaitForReplyStart();
            if (wait == ReplyWait::DeviceLost)
                return SetStatus(COMM_SOFTWARE_ERROR);
            if (wait == ReplyWait::TimedOut) {
                lineBusy = false;
                break;
            }
            uint8_t buffer[REPLY_LENGTH] = {STX};
            // A short reply gives up on this send; lineBusy stays true, so the next send drains
            // first.
            if (Read(buffer + 1, REPLY_LENGTH - 1, kReplyByteMs) < REPLY_LENGTH - 1) {
                if (IsDeviceLost())
                    return SetStatus(COMM_SOFTWARE_ERROR);
                break;
            }
            if (CheckReply(buffer, REPLY_LENGTH) != 0) {
                const uint8_t nak = NAK;
                Write(&nak, 1, kWriteTimeoutMs);
                continue;
            }
            const uint8_t ack = ACK;
            // When the ACK cannot be written, the loop waits for another reply instead of
            // returning the data.
            if (Write(&ack, 1, kWriteTimeoutMs) == 1) {
                std::memcpy(pszReply, buffer + 1, REPLY_DATA_LENGTH);
                pszReply[REPLY_DATA_LENGTH] = '\0';
                return REPLY_DATA_LENGTH;
            }
        }
    }
    // Leaves a quiet line to the next exchange.
    if (lineBusy)
        DrainAnswers();
    return SetStatus(COMM_SOFTWARE_ERROR);
}

// Byte 0 must be STX and byte 7 ETX, and bytes 8 and 9 must be hex that equals the checksum of
// bytes 0 to 7; each failure sets its own status.
int CCameraComm::CheckReply(const uint8_t* pBytes, int nCount) {
    if (nCount != REPLY_LENGTH)
        return SetStatus(COMM_BAD_REPLY_SIZE);
    if (pBytes[0] != STX)
        return SetStatus(COMM_NO_STX);
    if (pBytes[7] != ETX)
        return SetStatus(COMM_NO_ETX);
    if (!IsHexDigit(pBytes[8]) || !IsHexDigit(pBytes[9]))
        return SetStatus(COMM_BAD_HEX);
    if (CheckSum(pBytes, 8) != (HexToInt(reinterpret_cast<const char*>(pBytes + 8), 2) & 0xFF))
        return SetStatus(COMM_CHECKSUM);
    return 0;
}

int CCameraComm::WriteCommand(int nMode, int nFixed, int nArea, int nAddress, int nMin, int nMax,
                              int nValue) {
    // Room for the 14 command characters and the terminator; no reply is awaited.
    char text[28];
    BuildCommand(text, nMode, nFixed, nArea, nAddress, nMin, nMax, nValue);
    return SendCommand(text);
}

int CCameraComm::ReadCommand(int nMode, int nFixed, int nArea, int nAddress, int nMin, int nMax,
                             int& nValue) {
    // nValue stays 0 unless the whole read succeeds.
    nValue = 0;
    char buffer[28];
    BuildCommand(buffer, nMode, nFixed, nArea, nAddress, nMin, nMax, 0);
    // One buffer carries both the request and the reply, because the text is sent before the reply
    // data is copied over it.
    int r = Transact(buffer, buffer);
    if (r < 0)
        return SetStatus(COMM_SOFTWARE_ERROR);
    if (r != REPLY_DATA_LENGTH)
        return SetStatus(COMM_BAD_REPLY_SIZE);
    if (!DecodeReadReply(buffer, nArea, nMin, nMax, nValue))
        return SetStatus(COMM_BAD_HEX);
    return 0;
}

// Every data character must be hex. The first three pairs are read low byte first, mirroring
// BuildCommand ("452301" gives 0x012345), and then OrderBytes undoes the area's swap.
bool CCameraComm::DecodeReadReply(const char* pszReply, int nArea, int nMin, int nMax,
                                  int& nValue) {
    for (int i = 0; i < REPLY_DATA_LENGTH; ++i)
        if (!IsHexDigit(static_cast<uint8_t>(pszReply[i])))
            return false;
    int value =
        HexToInt(pszReply, 2) + 256 * HexToInt(pszReply + 2, 2) + 65536 * HexToInt(pszReply + 4, 2);
    nValue = OrderBytes(nArea, nMin, nMax, value);
    return true;
}
