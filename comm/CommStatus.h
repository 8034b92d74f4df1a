#pragma once

#include <string>

// Status codes of the camera link. Operations return minus the code on failure.
enum CommStatusCode {
    COMM_OK = 0,
    COMM_SOFTWARE_ERROR = 1, // as an argument of SetStatus: keep the stored code
    COMM_BAD_PORT_NUMBER = 2,
    COMM_NOT_OPEN = 3,
    COMM_CANNOT_OPEN = 4,
    COMM_TIMEOUT = 5,
    COMM_BAD_SIZE = 6,
    COMM_NO_OVERLAP = 7,
    COMM_PURGE_FAILED = 8,
    COMM_BREAK = 9,
    COMM_FRAMING = 10,
    COMM_IO_ERROR = 11,
    COMM_MODE_ERROR = 12,
    COMM_OVERRUN = 13,
    COMM_RX_OVERFLOW = 14,
    COMM_PARITY = 15,
    COMM_TX_FULL = 16,
    COMM_DNS = 17,
    COMM_PTO = 18,
    COMM_OOP = 19,
    COMM_UNEXPECTED_CHAR = 20,
    COMM_BAD_REPLY_SIZE = 21,
    COMM_NO_STX = 22,
    COMM_NO_ETX = 23,
    COMM_BAD_HEX = 24,
    COMM_CHECKSUM = 25,
    COMM_TEXT_TOO_LONG = 26,
    COMM_REPLY_TOO_LONG = 27,
    COMM_STATUS_MAX = 27,
};

// The one status store of a camera object: the last failure's code.
// Nothing stores 0 again after construction.
class CCommStatus {
public:
    CCommStatus() = default;
    CCommStatus(const CCommStatus&) = delete;
    CCommStatus& operator=(const CCommStatus&) = delete;
    virtual ~CCommStatus() = default;

    // Stores the code and returns minus the stored code. Code 1 means "fail,
    // keeping the code already stored"; when nothing has been stored yet the
    // failure is still reported as one (code 1), never as success.
    int SetStatus(int nCode);

    int GetStatus() const { return m_nStatus; }

    void GetErrorText(std::string& strText) const { strText = FormatErrorText(m_nStatus); }
    std::string GetErrorText() const { return FormatErrorText(m_nStatus); }

    // "ERROR - " around the code's message; codes outside 0..27 read as code 1.
    static std::string FormatErrorText(int nCode);

    // The plain message of a code (string 62101.. without the "ERROR - " frame).
    static std::string StatusMessage(int nCode);

protected:
    int m_nStatus = COMM_OK;
};
