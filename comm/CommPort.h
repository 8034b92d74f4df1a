#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "CameraLinkLine.h"
#include "CommStatus.h"
#include "SerialLine.h"
#include "UserInterface.h"

namespace zr {

enum class WireDirection { ToCamera, FromCamera };

// Sees every byte the port writes or reads, with its direction and time.
using WireObserver =
    std::function<void(WireDirection direction, const uint8_t* bytes, std::size_t count,
                       std::chrono::system_clock::time_point when)>;

} // namespace zr

// Byte transport to the camera over one line at a time: an RS-232C port, or
// the serial channel of a Camera Link frame grabber through the board maker's
// library. The line says how the port drives it (zr::LineRules); a line that
// is not open is refused as no port at all.
// Each object has its own channel, so one process may drive several cameras,
// each from its own thread.
class CCommPort : public virtual CCommStatus {
public:
    CCommPort();
    ~CCommPort() override;

    // Opens COM nPort (0..10) through the port-to-device map.
    int Open(unsigned int nPort, int nBaudRate, int nDataBits, int nStopBits, int nParity);
    // The same settings and failures, for a device named by path (port number 0).
    int OpenDevice(const std::string& strDevice, int nBaudRate, int nDataBits, int nStopBits,
                   int nParity);
    int OpenCameraLink(const std::string& strLibrary, unsigned nSerialIndex = 0);
    // Another baud rate (8 data bits, one stop bit, no parity) on the open
    // RS-232C port, without closing it (which would drop DTR).
    int SetBaudRate(int nBaudRate);
    int Close();

    int Write(const void* pBytes, int nCount, int nTimeoutMs);
    int Read(void* pBuffer, int nCount, int nTimeoutMs);
    int Purge(unsigned int nFlags);

    static int CommErrorToStatus(uint32_t nErrors);

    // Takes in and throws away what the camera sends until the line has been
    // quiet for nQuietMs, for nLimitMs at most; stores no status unless the
    // device goes away. The number of bytes thrown away.
    int Drain(int nQuietMs, int nLimitMs);

    // Talks over pLine instead of a device of its own until the next Open,
    // OpenDevice, OpenCameraLink or Close (nullptr: back to the own device).
    // The port neither owns nor closes the line, which must outlive its use
    // here.
    void AttachLine(zr::ILine* pLine);
    // The same, with pLine driven as a board's library is; it stands for a
    // held serial reference while it is open.
    void AttachCameraLinkLine(zr::ILine* pLine);
    // Takes every deadline from pClock (nullptr: the system's steady clock).
    void SetClock(const zr::IClock* pClock);
    const zr::IClock& GetClock() const { return *m_pClock; }

    // True while an RS-232C port is open (the open-port test of the callers).
    bool IsPortOpen() const { return m_pLine->IsOpen() && !IsBoardLine(); }
    // True while this object holds a Camera Link serial reference.
    bool IsCameraLinkOpen() const { return m_pLine->IsOpen() && IsBoardLine(); }
    // The rate the line runs at (0: none set).
    int LineBaudRate() const;
    // What clSerialInit returned at the last OpenCameraLink.
    int CameraLinkInitResult() const { return m_cameraLink.InitResult(); }
    // True after the device went away; every exchange then fails at once.
    bool IsDeviceLost() const { return m_bDeviceLost; }

    // Port-to-device map: COM n opens the mapped device, by default the
    // platform's name for it (/dev/ttyS(n-1), COM 0 none; \\.\COMn on Windows).
    // A Windows port name mapped as it is listed (COM12) opens as \\.\COM12.
    static void SetPortDevice(unsigned int nPort, const std::string& strDevice);
    static std::string PortDevice(unsigned int nPort);

    // The device path of the last RS-232C open and how it failed, for messages.
    const std::string& LastDevice() const { return m_strDevice; }
    zr::SerialOpenError LastOpenError() const { return m_hComm.LastOpenError(); }
    int LastOpenErrno() const { return m_hComm.LastOpenErrno(); }

    void SetWireObserver(zr::WireObserver observer) { m_observer = std::move(observer); }

    // Where this camera object's messages, progress and stop requests go:
    // its own interface when it has one (a program that drives several
    // cameras at once), else the one installed for the whole program.
    void SetUserInterface(zr::IUserInterface* pUi) { m_pUserInterface = pUi; }
    zr::IUserInterface* UserInterface() const {
        return m_pUserInterface ? m_pUserInterface : zr::InstalledUserInterface();
    }

    int m_nPort = 0;
    int m_nBaudRate = 0;

protected:
    zr::SerialLine m_hComm;

private:
    int OpenSerialDevice(const std::string& strDevice, int nBaudRate, int nDataBits, int nStopBits,
                         int nParity);
    void Observe(zr::WireDirection direction, const void* bytes, int count) const;
    int DeviceLost();
    int RefusedTransfer(int nCount);
    zr::Clock::time_point DeadlineAfter(long long ms) const;
    zr::Clock::time_point TransferDeadline(int nCount, int nTimeoutMs) const;
    bool IsBoardLine() const { return m_pLine->Rules() == zr::LineRules::BoardLibrary(); }
    // Closes the own lines and lets go of an attached one.
    void LetGoOfLines();

    std::string m_strDevice;
    bool m_bDeviceLost = false;
    zr::WireObserver m_observer;
    zr::IUserInterface* m_pUserInterface = nullptr;
    // Each object has its own library channel, so several cameras (on several
    // boards, or one board library that serves several references) can be
    // driven from one process.
    zr::CameraLinkLine m_cameraLink;
    // An attached line driven as a board's library (AttachCameraLinkLine).
    std::optional<zr::BoardDrivenLine> m_attachedBoard;
    // The line in use: m_hComm, m_cameraLink or an attached one.
    zr::ILine* m_pLine = &m_hComm;
    const zr::IClock* m_pClock = &zr::IClock::System();
};
