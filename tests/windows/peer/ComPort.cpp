/*
 * Serial ports for the Windows tests' peers, behind a pimpl so callers need not include
 * <windows.h>. OpenRaw opens a port for exclusive use, sets 115200 baud 8N1 without flow control
 * and empties both queues; the constructor then adds total read and write time-outs, after which
 * ReadByte and Write are single blocking calls on that handle. PurgeDevice, ReplugCable, ComDevice
 * and NullModemPair::FromEnvironment are free of any open port: they work on device names, a
 * control file in ZR_TEST_CABLE_DIR, and ZR_TEST_NULL_MODEM.
 */
#include "ComPort.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace zrtest {

struct ComPort::Impl {
    HANDLE handle = INVALID_HANDLE_VALUE;
};

namespace {

HANDLE OpenRaw(const std::string& device) {
    // Share mode 0 opens the port exclusively, so a port already held open fails here and the
    // exception carries GetLastError.
    HANDLE h = CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot open " + device + ": error " +
                                 std::to_string(GetLastError()));
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    // Reading the current state first keeps every DCB field not set below at the driver's value.
    GetCommState(h, &dcb);
    dcb.BaudRate = CBR_115200;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fNull = FALSE;
    SetCommState(h, &dcb);
    // Discards bytes queued before this open so the new holder starts with empty queues.
    PurgeComm(h, PURGE_RXCLEAR | PURGE_TXCLEAR);
    return h;
}

DWORD Ms(std::chrono::milliseconds ms) {
    // Clamps to at least 1 ms: with all read time-out fields 0, Windows uses no time-out and a
    // read waits indefinitely. 0 ms and negative values become 1; 10 ms stays 10.
    return static_cast<DWORD>(ms.count() < 1 ? 1 : ms.count());
}

} // namespace

ComPort::ComPort(const std::string& device, std::chrono::milliseconds readWait,
                 std::chrono::milliseconds writeTimeout)
    : m_impl(std::make_unique<Impl>()) {
    m_impl->handle = OpenRaw(device);
    // A total time-out alone: the one-byte read returns as soon as the byte
    // is there. (Wine waits out the whole constant in the "return on the
    // first byte" mode, interval and multiplier MAXDWORD.)
    COMMTIMEOUTS t{};
    t.ReadTotalTimeoutConstant = Ms(readWait);
    t.WriteTotalTimeoutConstant = Ms(writeTimeout);
    SetCommTimeouts(m_impl->handle, &t);
}

ComPort::~ComPort() {
    CloseHandle(m_impl->handle);
}

bool ComPort::ReadByte(std::uint8_t& byte) {
    DWORD got = 0;
    // A read that runs out of time still succeeds with got 0, so got is checked to tell a byte
    // from a time-out.
    return ReadFile(m_impl->handle, &byte, 1, &got, nullptr) && got == 1;
}

std::size_t ComPort::Write(const std::uint8_t* bytes, std::size_t size) {
    DWORD written = 0;
    // written stays 0 if the call fails before sending; a write cut short by the write time-out
    // returns fewer than size.
    WriteFile(m_impl->handle, bytes, static_cast<DWORD>(size), &written, nullptr);
    return written;
}

void ComPort::PurgeDevice(const std::string& device) {
    HANDLE h = CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           0, nullptr);
    // A port that cannot be opened, including one held open elsewhere, is left as it is without an
    // error.
    if (h == INVALID_HANDLE_VALUE)
        return;
    PurgeComm(h, PURGE_RXCLEAR | PURGE_TXCLEAR);
    CloseHandle(h);
}

void ReplugCable(int port) {
    const char* dir = std::getenv("ZR_TEST_CABLE_DIR");
    if (!dir)
        throw std::runtime_error("ZR_TEST_CABLE_DIR (the cables' port directory) is not set");
    // For port 5 the request file is <dir>/COM5.replug.
    const std::string control = std::string(dir) + "/COM" + std::to_string(port) + ".replug";
    HANDLE h = CreateFileA(control.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot create " + control + ": error " +
                                 std::to_string(GetLastError()));
    CloseHandle(h);
    // The cables look for the file every 0.1 s and remove it once done.
    for (int i = 0; i < 100; ++i) {
        if (GetFileAttributesA(control.c_str()) == INVALID_FILE_ATTRIBUTES)
            return;
        Sleep(50);
    }
    // After 100 polls of 50 ms, about 5 s, the request is removed before throwing, so it is not
    // left for the cables to act on later.
    DeleteFileA(control.c_str());
    throw std::runtime_error("the cable of COM" + std::to_string(port) + " was not replugged");
}

std::string ComDevice(int port) {
    // Yields \\.\COM12 for port 12; this device-namespace form also opens ports numbered above 9.
    return "\\\\.\\COM" + std::to_string(port);
}

NullModemPair NullModemPair::FromEnvironment() {
    const char* v = std::getenv("ZR_TEST_NULL_MODEM");
    NullModemPair pair;
    // Both numbers and the comma are required: "3,4" gives host 3 and peer 4, while "3" parses one
    // field and throws.
    if (!v || std::sscanf(v, "%d,%d", &pair.hostPort, &pair.peerPort) != 2)
        throw std::runtime_error("ZR_TEST_NULL_MODEM (\"HOST,PEER\" COM numbers) is not set");
    return pair;
}

} // namespace zrtest
