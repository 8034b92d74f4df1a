#pragma once

#include <cstdint>
#include <functional>

#include "CommPort.h"
#include "ControlCharacters.h"

// The camera's frame protocol: command texts, framing, checksum, the ENQ/ACK
// handshake, reply frames and the retries around them.
class CCameraComm : public CCommPort {
public:
    static constexpr int MAX_TEXT_LENGTH = 22; // longest command text sent
    static constexpr int REPLY_LENGTH = 10;    // STX, 6 data characters, ETX, 2 checksum characters
    static constexpr int REPLY_DATA_LENGTH = 6;

    int OpenSerial(unsigned int nPort, int nBaudRate);

    // Raw write of a command text (0..22 characters): 0 when the camera acknowledged.
    int SendCommand(const char* pszText);
    // Raw read: 6 and the reply's six data characters (NUL-terminated, buffer of 7 or more).
    int Transact(const char* pszText, char* pszReply);

    int WriteCommand(int nMode, int nFixed, int nArea, int nAddress, int nMin, int nMax,
                     int nValue);
    int ReadCommand(int nMode, int nFixed, int nArea, int nAddress, int nMin, int nMax,
                    int& nValue);

    // Writes the 14-character command text into a buffer of 15 bytes or more.
    static char* BuildCommand(char* pszBuffer, int nMode, int nFixed, int nArea, int nAddress,
                              int nMin, int nMax, int nValue);

    // A line that may have no camera on it is asked once, and nothing is
    // repeated: one ENQ with up to 1000 ms for its ACK; only after that ACK
    // the frame of pszText once and one reply, which is acknowledged when it
    // is good. A bad reply is not NAKed, and no status is stored.
    enum class ProbeAnswer {
        Silent,  // nothing came back to the ENQ
        Noise,   // something other than an ACK came back
        Garbled, // an ACK, then no good reply to the frame
        Replied, // the reply's six data characters are in pszReply
    };
    ProbeAnswer ProbeTransact(const char* pszText, char* pszReply);
    // The value of a reply's six data characters, as ReadCommand gives it;
    // false when they are not all hex digits.
    static bool DecodeReadReply(const char* pszReply, int nArea, int nMin, int nMax, int& nValue);

    int WaitAck(int nTimeoutMs);
    int CheckReply(const uint8_t* pBytes, int nCount);

    static int OrderBytes(int nArea, int nMin, int nMax, int nValue);
    static int CheckSum(const uint8_t* pBytes, int nCount);
    static int HexToInt(const char* pChars, int nCount);

    // After a failed exchange nobody knows which camera, if any, is at the
    // other end: a cable was pulled, an adapter re-plugged, a camera swapped.
    // The channel stays in doubt until its camera has been identified again
    // (zr::ChannelWatch); the observer hears of each change.
    bool IsInDoubt() const { return m_bInDoubt; }
    void SetInDoubt(bool bInDoubt);
    void SetDoubtObserver(std::function<void()> observer) { m_doubtObserver = std::move(observer); }

private:
    // STX, the text, ETX and the checksum into a buffer of MAX_TEXT_LENGTH + 4; the frame's length.
    static int BuildFrame(uint8_t* pFrame, const char* pszText);
    int SendFrame(const char* pszText);
    int TransactFrames(const char* pszText, char* pszReply);
    int NoteExchange(int nResult);

    enum class ReplyWait { Stx, TimedOut, DeviceLost };
    ReplyWait WaitForReplyStart();
    void DrainAnswers();

    bool m_bInDoubt = false;
    std::function<void()> m_doubtObserver;
};
