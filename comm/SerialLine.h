#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Line.h"

namespace zr {

// Line-error bits in the classic serial error-mask layout; the port turns
// them into status codes.
enum LineErrorBits : uint32_t {
    CE_RXOVER = 0x0001,
    CE_OVERRUN = 0x0002,
    CE_RXPARITY = 0x0004,
    CE_FRAME = 0x0008,
    CE_BREAK = 0x0010,
    CE_TXFULL = 0x0100,
    CE_PTO = 0x0200,
    CE_IOE = 0x0400,
    CE_DNS = 0x0800,
    CE_OOP = 0x1000,
    CE_MODE = 0x8000,
};

// Platform codes of the line settings, as the port's callers pass them.
enum SerialStopBits { ONESTOPBIT = 0, ONE5STOPBITS = 1, TWOSTOPBITS = 2 };
enum SerialParity { NOPARITY = 0, ODDPARITY = 1, EVENPARITY = 2, MARKPARITY = 3, SPACEPARITY = 4 };
enum SerialPurgeFlags {
    PURGE_TXABORT = 1,
    PURGE_RXABORT = 2,
    PURGE_TXCLEAR = 4,
    PURGE_RXCLEAR = 8
};

// How a serial device open failed, for messages that help the user.
enum class SerialOpenError { None, NotFound, Busy, PermissionDenied, NotATerminal, Other };

// One open serial device of the operating system. Each platform supplies its
// own implementation file; everything above this class is platform neutral.
class SerialLine : public ILine {
public:
    SerialLine();
    ~SerialLine() override;
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // The platform's device name of COM port n; empty when it has none.
    static std::string DefaultDevice(unsigned int port);

    // Opens the device for reading and writing, exclusively, as no
    // controlling terminal. Raw mode is set by Configure.
    bool Open(const std::string& device);
    bool IsOpen() const override;
    void Close();

    SerialOpenError LastOpenError() const { return m_openError; }
    int LastOpenErrno() const { return m_openErrno; }

    // 8N1-style line settings, no flow control, receiver on, modem-status
    // lines ignored, DTR and RTS asserted where the device has them.
    bool Configure(int baudRate, int dataBits, int stopBits, int parity);

    // Writes until all bytes are out or the deadline passes.
    SerialIoResult Write(const uint8_t* bytes, std::size_t count,
                         Clock::time_point deadline) override;

    // Reads until count bytes have arrived or the deadline passes; waits
    // without spinning.
    SerialIoResult Read(uint8_t* buffer, std::size_t count, Clock::time_point deadline) override;

    // Discards the input queue and/or the output queue (PURGE_* flags);
    // bytes a completed Write has handed over are not taken back.
    bool Purge(unsigned flags) override;

    // Starts a new line-error observation window.
    void ResetLineErrors() override;
    // Line errors (CE_* bits) seen since the last reset, then resets.
    uint32_t TakeLineErrors() override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    SerialOpenError m_openError = SerialOpenError::None;
    int m_openErrno = 0;
};

// A shared library loaded at run time; never unloaded by this class.
class DynamicLibrary {
public:
    // A bare name is found by the platform's normal library search.
    static void* Load(const std::string& name);
    static void* Symbol(void* module, const char* name);
    static std::string LastError();
    // The file name of a library called `stem` on this platform, as the
    // board makers name their Camera Link serial libraries: clseremc.dll on
    // Windows, clseremc.so elsewhere.
    static std::string FileName(const std::string& stem);
};

} // namespace zr
