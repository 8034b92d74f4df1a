#include "CommPort.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "StringTable.h"
#include "UserInterface.h"

namespace {

std::map<unsigned int, std::string>& PortMap() {
    static std::map<unsigned int, std::string> map;
    return map;
}

class SystemClock : public zr::IClock {
public:
    zr::Clock::time_point Now() const override { return zr::Clock::now(); }
};

} // namespace

using ClSerialInitFn = int (*)(unsigned int, void**);
using ClSerialIoFn = int (*)(void*, char*, unsigned int*, unsigned int);
using ClSerialCloseFn = void (*)(void*);

// The Camera Link channel of one port object: the library's entry points and
// the serial reference. Each object keeps its own, so several cameras (on
// several boards, or one board library that serves several references) can
// be driven from one process; the library itself is never unloaded.
struct CCommPort::CameraLinkChannel {
    void* module = nullptr;
    ClSerialInitFn init = nullptr;
    ClSerialIoFn read = nullptr;
    ClSerialIoFn write = nullptr;
    ClSerialCloseFn close = nullptr;
    void* serialRef = nullptr;
};

const zr::IClock& zr::IClock::System() {
    static const SystemClock clock;
    return clock;
}

zr::Clock::time_point CCommPort::DeadlineAfter(long long ms) const {
    return m_pClock->Now() + std::chrono::milliseconds(ms);
}

void CCommPort::AttachLine(zr::ILine* pLine) {
    m_hComm.Close();
    m_pLine = pLine ? pLine : &m_hComm;
    m_bDeviceLost = false;
}

CCommPort::CCommPort() : m_pCameraLink(std::make_unique<CameraLinkChannel>()) {}

CCommPort::~CCommPort() {
    Close();
}

void CCommPort::SetPortDevice(unsigned int nPort, const std::string& strDevice) {
    PortMap()[nPort] = strDevice;
}

std::string CCommPort::PortDevice(unsigned int nPort) {
    auto it = PortMap().find(nPort);
    if (it != PortMap().end())
        return it->second;
    return zr::SerialLine::DefaultDevice(nPort);
}

bool CCommPort::IsCameraLinkOpen() const {
    return m_pCameraLink->serialRef != nullptr;
}

int CCommPort::Open(unsigned int nPort, int nBaudRate, int nDataBits, int nStopBits, int nParity) {
    Close();
    if (nPort > 10)
        return SetStatus(COMM_BAD_PORT_NUMBER);
    m_nPort = static_cast<int>(nPort);
    m_nBaudRate = nBaudRate;
    return OpenSerialDevice(PortDevice(nPort), nBaudRate, nDataBits, nStopBits, nParity);
}

int CCommPort::OpenDevice(const std::string& strDevice, int nBaudRate, int nDataBits, int nStopBits,
                          int nParity) {
    Close();
    m_nPort = 0;
    m_nBaudRate = nBaudRate;
    return OpenSerialDevice(strDevice, nBaudRate, nDataBits, nStopBits, nParity);
}

int CCommPort::OpenSerialDevice(const std::string& strDevice, int nBaudRate, int nDataBits,
                                int nStopBits, int nParity) {
    m_strDevice = strDevice;
    m_bDeviceLost = false;
    if (strDevice.empty() || !m_hComm.Open(strDevice))
        return SetStatus(COMM_CANNOT_OPEN);
    if (!m_hComm.Configure(nBaudRate, nDataBits, nStopBits, nParity))
        return SetStatus(CommErrorToStatus(m_hComm.TakeLineErrors())); // the port stays open
    return 0;
}

int CCommPort::OpenCameraLink(const std::string& strLibrary) {
    void* module = zr::DynamicLibrary::Load(strLibrary);
    if (!module)
        return SetStatus(COMM_CANNOT_OPEN);
    CameraLinkChannel channel;
    channel.module = module;
    channel.init =
        reinterpret_cast<ClSerialInitFn>(zr::DynamicLibrary::Symbol(module, "clSerialInit"));
    channel.read =
        reinterpret_cast<ClSerialIoFn>(zr::DynamicLibrary::Symbol(module, "clSerialRead"));
    channel.write =
        reinterpret_cast<ClSerialIoFn>(zr::DynamicLibrary::Symbol(module, "clSerialWrite"));
    channel.close =
        reinterpret_cast<ClSerialCloseFn>(zr::DynamicLibrary::Symbol(module, "clSerialClose"));
    // A library without all four entry points is never called.
    if (!channel.init || !channel.read || !channel.write || !channel.close)
        return SetStatus(COMM_CANNOT_OPEN);
    channel.serialRef = m_pCameraLink->serialRef; // an earlier reference stays until Close
    *m_pCameraLink = channel;
    if (m_pCameraLink->init(0, &m_pCameraLink->serialRef) != 0)
        zr::ShowUserMessage(UserInterface(), "Board Open Error", "Error", zr::MessageIcon::Error);
    m_bDeviceLost = false;
    return 0;
}

int CCommPort::Close() {
    if (m_pLine != &m_hComm) {
        if (m_pLine->IsOpen())
            m_pLine->Purge(zr::PURGE_TXCLEAR | zr::PURGE_RXCLEAR);
        m_pLine = &m_hComm; // the attached line is not ours to close
    }
    if (m_hComm.IsOpen()) {
        m_hComm.Purge(zr::PURGE_TXCLEAR | zr::PURGE_RXCLEAR);
        m_hComm.Close();
    }
    if (m_pCameraLink->serialRef) {
        m_pCameraLink->close(m_pCameraLink->serialRef);
        m_pCameraLink->serialRef = nullptr;
    }
    return 0;
}

void CCommPort::Observe(zr::WireDirection direction, const void* bytes, int count) const {
    if (m_observer && count > 0)
        m_observer(direction, static_cast<const uint8_t*>(bytes), static_cast<std::size_t>(count),
                   std::chrono::system_clock::now());
}

int CCommPort::DeviceLost() {
    m_bDeviceLost = true;
    return SetStatus(COMM_IO_ERROR);
}

int CCommPort::Write(const void* pBytes, int nCount, int nTimeoutMs) {
    if (m_pCameraLink->serialRef) {
        unsigned int n = static_cast<unsigned int>(nCount);
        m_pCameraLink->write(m_pCameraLink->serialRef,
                             static_cast<char*>(const_cast<void*>(pBytes)), &n,
                             static_cast<unsigned int>(nTimeoutMs));
        Observe(zr::WireDirection::ToCamera, pBytes, std::min(static_cast<int>(n), nCount));
        return static_cast<int>(n);
    }
    if (nCount <= 0)
        return SetStatus(COMM_BAD_SIZE);
    if (!m_pLine->IsOpen())
        return SetStatus(COMM_NOT_OPEN);
    if (m_bDeviceLost)
        return SetStatus(COMM_IO_ERROR);
    auto deadline = DeadlineAfter(static_cast<long long>(nCount) * nTimeoutMs);
    zr::SerialIoResult r = m_pLine->Write(static_cast<const uint8_t*>(pBytes),
                                          static_cast<std::size_t>(nCount), deadline);
    Observe(zr::WireDirection::ToCamera, pBytes, static_cast<int>(r.count));
    if (r.deviceLost)
        return DeviceLost();
    // Only the write's own failure fails it: line errors that the receiver
    // counted meanwhile belong to the next read.
    if (r.failed) {
        m_pLine->Purge(zr::PURGE_TXCLEAR);
        SetStatus(CommErrorToStatus(r.errors));
        return 0;
    }
    // The time-out ran out before every byte was taken: a time-out, stored
    // so that the caller's failure reports it rather than an older code.
    if (r.count < static_cast<std::size_t>(nCount))
        SetStatus(COMM_TIMEOUT);
    return static_cast<int>(r.count);
}

int CCommPort::Read(void* pBuffer, int nCount, int nTimeoutMs) {
    if (m_pCameraLink->serialRef) {
        unsigned int n = static_cast<unsigned int>(nCount);
        m_pCameraLink->read(m_pCameraLink->serialRef, static_cast<char*>(pBuffer), &n,
                            static_cast<unsigned int>(nTimeoutMs));
        int got = std::min(static_cast<int>(n), nCount);
        Observe(zr::WireDirection::FromCamera, pBuffer, got);
        // The library's own result codes differ from maker to maker; what
        // counts is the bytes that came within the time-out.
        if (nCount > 0 && got < nCount)
            return SetStatus(COMM_TIMEOUT);
        return static_cast<int>(n);
    }
    if (nCount <= 0)
        return SetStatus(COMM_BAD_SIZE);
    if (!m_pLine->IsOpen())
        return SetStatus(COMM_NOT_OPEN);
    if (m_bDeviceLost)
        return SetStatus(COMM_IO_ERROR);
    auto deadline = DeadlineAfter(static_cast<long long>(nCount) * nTimeoutMs);
    m_pLine->ResetLineErrors();
    zr::SerialIoResult r =
        m_pLine->Read(static_cast<uint8_t*>(pBuffer), static_cast<std::size_t>(nCount), deadline);
    Observe(zr::WireDirection::FromCamera, pBuffer, static_cast<int>(r.count));
    if (r.deviceLost)
        return DeviceLost();
    if (r.count == static_cast<std::size_t>(nCount))
        return nCount;
    // Deadline passed: bytes already received stay in the buffer but are not reported.
    m_pLine->Purge(zr::PURGE_RXCLEAR);
    uint32_t errors = m_pLine->TakeLineErrors() | r.errors;
    return SetStatus(errors ? CommErrorToStatus(errors) : COMM_TIMEOUT);
}

int CCommPort::Drain(int nQuietMs, int nLimitMs) {
    const zr::Clock::time_point limit = DeadlineAfter(nLimitMs);
    int discarded = 0;
    for (;;) {
        zr::Clock::time_point now = m_pClock->Now();
        if (now >= limit)
            break;
        zr::Clock::time_point quietEnd = std::min(now + std::chrono::milliseconds(nQuietMs), limit);
        uint8_t byte = 0;
        std::size_t got = 0;
        if (m_pCameraLink->serialRef) {
            unsigned int n = 1;
            auto wait = std::chrono::ceil<std::chrono::milliseconds>(quietEnd - now).count();
            m_pCameraLink->read(m_pCameraLink->serialRef, reinterpret_cast<char*>(&byte), &n,
                                static_cast<unsigned int>(wait));
            got = std::min(n, 1u);
        } else if (m_pLine->IsOpen() && !m_bDeviceLost) {
            zr::SerialIoResult r = m_pLine->Read(&byte, 1, quietEnd);
            if (r.deviceLost) {
                DeviceLost();
                break;
            }
            got = std::min<std::size_t>(r.count, 1);
        }
        if (got == 0)
            break;
        Observe(zr::WireDirection::FromCamera, &byte, 1);
        ++discarded;
    }
    return discarded;
}

int CCommPort::Purge(unsigned int nFlags) {
    if (!m_pLine->IsOpen())
        return SetStatus(COMM_NOT_OPEN);
    if (!m_pLine->Purge(nFlags))
        return SetStatus(COMM_PURGE_FAILED);
    return 0;
}

int CCommPort::CommErrorToStatus(uint32_t nErrors) {
    static constexpr struct {
        uint32_t bit;
        int status;
    } kMap[] = {
        {zr::CE_MODE, COMM_MODE_ERROR}, {zr::CE_BREAK, COMM_BREAK},
        {zr::CE_FRAME, COMM_FRAMING},   {zr::CE_IOE, COMM_IO_ERROR},
        {zr::CE_OVERRUN, COMM_OVERRUN}, {zr::CE_RXOVER, COMM_RX_OVERFLOW},
        {zr::CE_RXPARITY, COMM_PARITY}, {zr::CE_TXFULL, COMM_TX_FULL},
        {zr::CE_DNS, COMM_DNS},         {zr::CE_PTO, COMM_PTO},
        {zr::CE_OOP, COMM_OOP},
    };
    for (const auto& m : kMap)
        if (nErrors & m.bit)
            return m.status;
    return COMM_TIMEOUT;
}
