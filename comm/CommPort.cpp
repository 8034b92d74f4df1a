/*
 * Implements the camera port: it opens a serial device or a Camera Link board's serial port and
 * sends every transfer through the current line `m_pLine`. The line's `LineRules` decide three
 * things: how deadlines are counted, whether a short transfer stores a status, and whether purges
 * reach the line. Failures are stored with `SetStatus` and returned as minus the code. A lost
 * device stays recorded until the next open or attach. The COM-number-to-device map is one static
 * table shared by every port object.
 */
#include "CommPort.h"

#include <algorithm>
#include <map>

#include "PortList.h"
#include "StringTable.h"
#include "UserInterface.h"

namespace {

// A function-local static, so it is built on first use and every `CCommPort` shares the same
// entries.
std::map<unsigned int, std::string>& PortMap() {
    static std::map<unsigned int, std::string> map;
    return map;
}

class SystemClock : public zr::IClock {
public:
    zr::Clock::time_point Now() const override { return zr::Clock::now(); }
};

} // namespace

const zr::IClock& zr::IClock::System() {
    static const SystemClock clock;
    return clock;
}

zr::Clock::time_point CCommPort::DeadlineAfter(long long ms) const {
    return m_pClock->Now() + std::chrono::milliseconds(ms);
}

// Per-byte lines get nCount × nTimeoutMs; per-call lines get one time-out. Example: 10 bytes at
// 100 ms gives a deadline 1000 ms away on a serial port, and 100 ms on a board library.
zr::Clock::time_point CCommPort::TransferDeadline(int nCount, int nTimeoutMs) const {
    if (m_pLine->Rules().deadline == zr::LineRules::Deadline::PerCall)
        return DeadlineAfter(nTimeoutMs);
    return DeadlineAfter(static_cast<long long>(nCount) * nTimeoutMs);
}

// A line with a fixed rate wins over the rate asked for; for example a board library reports 9600
// whatever `m_nBaudRate` holds.
int CCommPort::LineBaudRate() const {
    const int fixed = m_pLine->Rules().baud;
    return fixed > 0 ? fixed : m_nBaudRate;
}

// Both lines the port owns are closed, and the attached-board wrapper is destroyed. A raw attached
// line is only dropped, and `m_pLine` always ends on `m_hComm`.
void CCommPort::LetGoOfLines() {
    m_hComm.Close();
    m_cameraLink.Close();
    m_pLine = &m_hComm;
    m_attachedBoard.reset();
}

void CCommPort::AttachLine(zr::ILine* pLine) {
    LetGoOfLines();
    if (pLine)
        m_pLine = pLine;
    m_bDeviceLost = false;
}

// A non-null line is wrapped in a `BoardDrivenLine` held in `m_attachedBoard`. With nullptr, the
// port falls back to its own Camera Link line rather than to `m_hComm` as `AttachLine` does.
void CCommPort::AttachCameraLinkLine(zr::ILine* pLine) {
    LetGoOfLines();
    if (pLine)
        m_pLine = &m_attachedBoard.emplace(*pLine);
    else
        m_pLine = &m_cameraLink;
    m_bDeviceLost = false;
}

// The Camera Link line is handed the same clock, so its timing and the port's deadlines come from
// one source.
void CCommPort::SetClock(const zr::IClock* pClock) {
    m_pClock = pClock ? pClock : &zr::IClock::System();
    m_cameraLink.SetClock(*m_pClock);
}

CCommPort::CCommPort() = default;

CCommPort::~CCommPort() {
    Close();
}

void CCommPort::SetPortDevice(unsigned int nPort, const std::string& strDevice) {
    PortMap()[nPort] = strDevice;
}

// An unmapped port falls back to the platform's default name for that number.
std::string CCommPort::PortDevice(unsigned int nPort) {
    auto it = PortMap().find(nPort);
    if (it != PortMap().end())
        return it->second;
    return zr::SerialLine::DefaultDevice(nPort);
}

// Any open line is closed first. A port above 10 stores code 2 and returns -2 without touching
// `m_nPort`.
int CCommPort::Open(unsigned int nPort, int nBaudRate, int nDataBits, int nStopBits, int nParity) {
    Close();
    if (nPort > 10)
        return SetStatus(COMM_BAD_PORT_NUMBER);
    m_nPort = static_cast<int>(nPort);
    m_nBaudRate = nBaudRate;
    return OpenSerialDevice(zr::PortDevicePath(PortDevice(nPort)), nBaudRate, nDataBits, nStopBits,
                            nParity);
}

int CCommPort::OpenDevice(const std::string& strDevice, int nBaudRate, int nDataBits, int nStopBits,
                          int nParity) {
    Close();
    m_nPort = 0;
    m_nBaudRate = nBaudRate;
    return OpenSerialDevice(strDevice, nBaudRate, nDataBits, nStopBits, nParity);
}

// The device is recorded before the attempt, so `LastDevice` names the device that failed. An
// empty name fails as code 4 without any system call.
int CCommPort::OpenSerialDevice(const std::string& strDevice, int nBaudRate, int nDataBits,
                                int nStopBits, int nParity) {
    m_strDevice = strDevice;
    m_bDeviceLost = false;
    if (strDevice.empty() || !m_hComm.Open(strDevice))
        return SetStatus(COMM_CANNOT_OPEN);
    // A failed configure leaves the device open. With no line-error bits, the status falls to
    // `COMM_TIMEOUT`.
    if (!m_hComm.Configure(nBaudRate, nDataBits, nStopBits, nParity))
        return SetStatus(CommErrorToStatus(m_hComm.TakeLineErrors())); // the port stays open
    return 0;
}

// Only the own serial device is checked, so an attached or board line reports `COMM_NOT_OPEN`.
int CCommPort::SetBaudRate(int nBaudRate) {
    if (!m_hComm.IsOpen())
        return SetStatus(COMM_NOT_OPEN);
    m_nBaudRate = nBaudRate;
    if (!m_hComm.Configure(nBaudRate, 8, zr::ONESTOPBIT, zr::NOPARITY))
        return SetStatus(CommErrorToStatus(m_hComm.TakeLineErrors()));
    return 0;
}

// A library that does not load stores code 4 and leaves the current line as it was. Only a
// successful load closes a different current line.
int CCommPort::OpenCameraLink(const std::string& strLibrary, unsigned nSerialIndex) {
    std::optional<zr::CameraLinkLibrary> library = zr::CameraLinkLibrary::Load(strLibrary);
    if (!library)
        return SetStatus(COMM_CANNOT_OPEN);
    if (m_pLine != &m_cameraLink) {
        Close();
        m_pLine = &m_cameraLink;
    }
    // A board that fails to open is reported through the user interface, not through the return
    // value. Later transfers are then refused because the line is not open.
    if (!m_cameraLink.Open(*library, nSerialIndex)) {
        const std::string detail =
            zr::BoardOpenDetail(strLibrary, nSerialIndex, m_cameraLink.InitResult());
        zr::ShowUserMessage(UserInterface(),
                            detail.empty() ? "Board Open Error" : "Board Open Error\n" + detail,
                            "Error", zr::MessageIcon::Error);
    }
    m_bDeviceLost = false;
    return 0;
}

int CCommPort::Close() {
    // Pending bytes in both queues are dropped only on an open line that allows purging; board
    // lines are let go without a purge.
    if (m_pLine->IsOpen() && m_pLine->Rules().purged)
        m_pLine->Purge(zr::PURGE_TXCLEAR | zr::PURGE_RXCLEAR);
    LetGoOfLines(); // an attached line is not ours to close
    return 0;
}

void CCommPort::Observe(zr::WireDirection direction, const void* bytes, int count) const {
    // Empty or failed transfers (count 0 or less) never reach the observer.
    if (m_observer && count > 0)
        m_observer(direction, static_cast<const uint8_t*>(bytes), static_cast<std::size_t>(count),
                   std::chrono::system_clock::now());
}

// The flag makes `RefusedTransfer` fail every later exchange at once until the next open or attach
// clears it.
int CCommPort::DeviceLost() {
    m_bDeviceLost = true;
    return SetStatus(COMM_IO_ERROR);
}

// The checks before a transfer: 0 to go on, else the failure. A line whose
// count is the whole result is handed any count once it is open.
int CCommPort::RefusedTransfer(int nCount) {
    // On an open count-outcome line, even a zero or negative count is passed on, and the
    // lost-device check is skipped.
    if (m_pLine->IsOpen() && m_pLine->Rules().outcome == zr::LineRules::Outcome::Count)
        return 0;
    // Size is checked before openness, so a zero count on a closed serial port reports
    // `COMM_BAD_SIZE`.
    if (nCount <= 0)
        return SetStatus(COMM_BAD_SIZE);
    if (!m_pLine->IsOpen())
        return SetStatus(COMM_NOT_OPEN);
    if (m_bDeviceLost)
        return SetStatus(COMM_IO_ERROR);
    return 0;
}

int CCommPort::Write(const void* pBytes, int nCount, int nTimeoutMs) {
    if (int refused = RefusedTransfer(nCount))
        return refused;
    zr::SerialIoResult r =
        m_pLine->Write(static_cast<const uint8_t*>(pBytes), static_cast<std::size_t>(nCount),
                       TransferDeadline(nCount, nTimeoutMs));
    Observe(zr::WireDirection::ToCamera, pBytes, static_cast<int>(r.count));
    if (m_pLine->Rules().outcome == zr::LineRules::Outcome::Count)
        return static_cast<int>(r.count);
    if (r.deviceLost)
        return DeviceLost();
    // Only the write's own failure fails it: line errors that the receiver
    // counted meanwhile belong to the next read.
    if (r.failed) {
        // The unsent output is cleared. The function then returns 0 bytes, not minus the code; the
        // stored status carries the reason.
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

// A partial read returns minus a stored code, never the partial count.
int CCommPort::Read(void* pBuffer, int nCount, int nTimeoutMs) {
    if (int refused = RefusedTransfer(nCount))
        return refused;
    const zr::LineRules rules = m_pLine->Rules();
    const bool statusStored = rules.outcome == zr::LineRules::Outcome::StoredStatus;
    // Errors are reset first so that `TakeLineErrors` below covers only this read.
    if (statusStored)
        m_pLine->ResetLineErrors();
    zr::SerialIoResult r =
        m_pLine->Read(static_cast<uint8_t*>(pBuffer), static_cast<std::size_t>(nCount),
                      TransferDeadline(nCount, nTimeoutMs));
    Observe(zr::WireDirection::FromCamera, pBuffer, static_cast<int>(r.count));
    if (r.deviceLost)
        return DeviceLost();
    // Every byte came (or the line was handed no count to fill).
    if (nCount <= 0 || r.count == static_cast<std::size_t>(nCount))
        return static_cast<int>(r.count);
    // Deadline passed: bytes already received stay in the buffer but are not
    // reported.
    if (rules.purged)
        m_pLine->Purge(zr::PURGE_RXCLEAR);
    // Count-outcome lines always end as a time-out. On other lines, for example a `CE_FRAME` bit
    // gives `COMM_FRAMING` and a return of -10.
    const uint32_t errors = statusStored ? m_pLine->TakeLineErrors() | r.errors : 0;
    return SetStatus(errors ? CommErrorToStatus(errors) : COMM_TIMEOUT);
}

// Bytes are read one at a time, each waiting at most nQuietMs but never past the overall limit.
// Example: with quiet 50 and limit 500, a byte every 20 ms keeps it reading until 500 ms, while a
// 50 ms gap ends it early.
int CCommPort::Drain(int nQuietMs, int nLimitMs) {
    const zr::Clock::time_point limit = DeadlineAfter(nLimitMs);
    int discarded = 0;
    for (;;) {
        zr::Clock::time_point now = m_pClock->Now();
        zr::ILine& line = *m_pLine;
        if (now >= limit || !line.IsOpen() || m_bDeviceLost)
            break;
        uint8_t byte = 0;
        zr::SerialIoResult r =
            line.Read(&byte, 1, std::min(now + std::chrono::milliseconds(nQuietMs), limit));
        if (r.deviceLost) {
            DeviceLost();
            break;
        }
        if (r.count == 0)
            break;
        Observe(zr::WireDirection::FromCamera, &byte, 1);
        ++discarded;
    }
    return discarded;
}

// Board lines cannot purge, so they report `COMM_NOT_OPEN` just as a closed port does.
int CCommPort::Purge(unsigned int nFlags) {
    if (!m_pLine->IsOpen() || !m_pLine->Rules().purged)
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
    // The first matching entry in table order wins: `CE_FRAME` | `CE_OVERRUN` gives
    // `COMM_FRAMING`. No matching bit, including 0, gives `COMM_TIMEOUT`.
    for (const auto& m : kMap)
        if (nErrors & m.bit)
            return m.status;
    return COMM_TIMEOUT;
}
