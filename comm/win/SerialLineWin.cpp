// Windows serial devices: the Win32 communications API.
#include "SerialLine.h"

#include "CameraLinkLibraries.h"
#include "platform/DeviceAdvice.h"

// After SerialLine.h: <windows.h> (which SerialLineCalls.h brings in)
// defines ONESTOPBIT, PURGE_*, CE_* and the like as macros with the same
// values as the names declared there.
#include "SerialLineCalls.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>

namespace zr {

namespace {

// Driver queue sizes set at open, in bytes.
constexpr DWORD kQueueSize = 4096;

// Milliseconds left until the deadline, rounded up; 0 once it has passed.
DWORD RemainingMs(Clock::time_point deadline) {
    using std::chrono::microseconds;
    auto left = std::chrono::duration_cast<microseconds>(deadline - Clock::now()).count();
    if (left <= 0)
        return 0;
    auto ms = (left + 999) / 1000;
    return static_cast<DWORD>(std::min<long long>(ms, MAXDWORD - 1));
}

SerialOpenError ClassifyOpenError(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_NAME:
        return SerialOpenError::NotFound;
    // A COM port that another program holds is refused with "access denied".
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return SerialOpenError::Busy;
    default:
        return SerialOpenError::Other;
    }
}

// Errors with which the calls on a port's handle (ReadFile, WriteFile,
// ClearCommError, ...) report that a (USB) port has gone.
bool IsDeviceGone(DWORD error) {
    switch (error) {
    case ERROR_BAD_COMMAND:
    case ERROR_GEN_FAILURE:
    case ERROR_DEVICE_REMOVED:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_NOT_READY:
    case ERROR_INVALID_HANDLE:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_ACCESS_DENIED:
        return true;
    default:
        return false;
    }
}

} // namespace

SerialLineCalls& SerialCalls() {
    static SerialLineCalls calls;
    return calls;
}

struct SerialLine::Impl {
    HANDLE handle = INVALID_HANDLE_VALUE;
    COMMPROP properties{};
    DCB lineSettings{};
    COMMTIMEOUTS timeouts{}; // as last applied to the port
    bool timeoutsApplied = false;
    DWORD pendingErrors = 0; // line errors read (and so cleared) by Purge
    // A call on the handle said that the device has gone: every later read
    // and write reports it at once, until the port is opened again. Calls
    // that cannot report it themselves (reading the line errors, purging)
    // leave it to the next transfer this way.
    bool gone = false;

    // After a failed call on the handle: whether the device has gone.
    bool FailureIsGone() {
        if (IsDeviceGone(GetLastError()))
            gone = true;
        return gone;
    }

    // Reads (and so clears) the port's error mask and queue state.
    bool ClearErrors(DWORD* errors, COMSTAT* status) {
        if (SerialCalls().clearCommError(handle, errors, status))
            return true;
        FailureIsGone();
        return false;
    }

    bool ApplyTimeouts(const COMMTIMEOUTS& wanted) {
        if (timeoutsApplied && wanted.ReadIntervalTimeout == timeouts.ReadIntervalTimeout &&
            wanted.ReadTotalTimeoutMultiplier == timeouts.ReadTotalTimeoutMultiplier &&
            wanted.ReadTotalTimeoutConstant == timeouts.ReadTotalTimeoutConstant &&
            wanted.WriteTotalTimeoutMultiplier == timeouts.WriteTotalTimeoutMultiplier &&
            wanted.WriteTotalTimeoutConstant == timeouts.WriteTotalTimeoutConstant)
            return true;
        COMMTIMEOUTS copy = wanted;
        if (!SerialCalls().setCommTimeouts(handle, &copy))
            return false;
        timeouts = wanted;
        timeoutsApplied = true;
        return true;
    }
};

SerialLine::SerialLine() : m_impl(std::make_unique<Impl>()) {}
SerialLine::~SerialLine() {
    Close();
}

std::string SerialLine::DefaultDevice(unsigned int port) {
    return "\\\\.\\COM" + std::to_string(port);
}

bool SerialLine::Open(const std::string& device) {
    Close();
    m_openError = SerialOpenError::None;
    m_openErrno = 0;
    HANDLE h = CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0 /* no sharing */,
                           nullptr, OPEN_EXISTING, 0 /* no overlapped I/O */, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        m_openErrno = static_cast<int>(error);
        m_openError = ClassifyOpenError(error);
        return false;
    }
    // A disk file or a pipe named by mistake is not a port.
    if (GetFileType(h) != FILE_TYPE_CHAR) {
        CloseHandle(h);
        m_openErrno = ERROR_BAD_DEVICE;
        m_openError = SerialOpenError::NotATerminal;
        return false;
    }
    m_impl->handle = h;
    m_impl->timeoutsApplied = false;
    m_impl->pendingErrors = 0;
    m_impl->gone = false;
    SetupComm(h, kQueueSize, kQueueSize);
    // Read for the record only; nothing below depends on the properties.
    m_impl->properties = COMMPROP{};
    m_impl->properties.wPacketLength = sizeof(COMMPROP);
    GetCommProperties(h, &m_impl->properties);
    return true;
}

bool SerialLine::IsOpen() const {
    return m_impl->handle != INVALID_HANDLE_VALUE;
}

void SerialLine::Close() {
    if (m_impl->handle == INVALID_HANDLE_VALUE)
        return;
    CloseHandle(m_impl->handle);
    m_impl->handle = INVALID_HANDLE_VALUE;
}

bool SerialLine::Configure(int baudRate, int dataBits, int stopBits, int parity) {
    DCB& dcb = m_impl->lineSettings;
    dcb = DCB{};
    dcb.DCBlength = sizeof(DCB);
    // Fields not set below (continue-on-XOFF, null discard, the XON/XOFF
    // characters and limits) keep the port's own values.
    SerialCalls().getCommState(m_impl->handle, &dcb);
    dcb.BaudRate = static_cast<DWORD>(baudRate);
    dcb.ByteSize = static_cast<BYTE>(dataBits);
    dcb.Parity = static_cast<BYTE>(parity);
    dcb.StopBits = static_cast<BYTE>(stopBits);
    dcb.fBinary = TRUE;
    dcb.fParity = parity != NOPARITY;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fAbortOnError = FALSE;
    return SerialCalls().setCommState(m_impl->handle, &dcb) != 0;
}

// The write's total time-out is what is left until the deadline (the caller
// gives count x per-byte time-out), so WriteFile returns short when it runs out.
SerialIoResult SerialLine::Write(const uint8_t* bytes, std::size_t count,
                                 Clock::time_point deadline) {
    SerialIoResult r;
    r.deviceLost = m_impl->gone;
    bool first = true;
    while (r.count < count && !r.deviceLost) {
        DWORD wait = RemainingMs(deadline);
        if (wait == 0 && !first)
            break;
        first = false;
        COMMTIMEOUTS t = m_impl->timeouts;
        t.WriteTotalTimeoutMultiplier = 0;
        t.WriteTotalTimeoutConstant = std::max<DWORD>(wait, 1); // 0 would mean: no time-out
        if (!m_impl->ApplyTimeouts(t)) {
            r.deviceLost = m_impl->FailureIsGone();
            return r;
        }
        DWORD written = 0;
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count - r.count, MAXDWORD));
        if (!SerialCalls().writeFile(m_impl->handle, bytes + r.count, chunk, &written, nullptr)) {
            r.count += written;
            if (m_impl->FailureIsGone()) {
                r.deviceLost = true;
                return r;
            }
            // The port's error mask says why; reading it clears it.
            DWORD errors = 0;
            m_impl->ClearErrors(&errors, nullptr);
            r.deviceLost = m_impl->gone;
            r.failed = !r.deviceLost;
            r.errors = errors | m_impl->pendingErrors;
            m_impl->pendingErrors = 0;
            return r;
        }
        r.count += written;
    }
    return r;
}

// Instead of polling with reads that return at once, each ReadFile waits for
// the missing bytes with a total time-out of the time left to the deadline.
SerialIoResult SerialLine::Read(uint8_t* buffer, std::size_t count, Clock::time_point deadline) {
    SerialIoResult r;
    r.deviceLost = m_impl->gone;
    bool first = true;
    while (r.count < count && !r.deviceLost) {
        DWORD wait = RemainingMs(deadline);
        if (wait == 0 && !first)
            break;
        first = false;
        COMMTIMEOUTS t = m_impl->timeouts;
        t.ReadTotalTimeoutMultiplier = 0;
        if (wait == 0) {
            // Deadline already reached: take what has arrived, without waiting.
            t.ReadIntervalTimeout = MAXDWORD;
            t.ReadTotalTimeoutConstant = 0;
        } else {
            t.ReadIntervalTimeout = 0;
            t.ReadTotalTimeoutConstant = wait;
        }
        if (!m_impl->ApplyTimeouts(t)) {
            r.deviceLost = m_impl->FailureIsGone();
            return r;
        }
        DWORD got = 0;
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count - r.count, MAXDWORD));
        if (!SerialCalls().readFile(m_impl->handle, buffer + r.count, chunk, &got, nullptr)) {
            r.deviceLost = m_impl->FailureIsGone();
            r.count += got;
            return r;
        }
        r.count += got;
    }
    return r;
}

// An empty output queue is not purged: nothing would be discarded on a real
// port, but Wine purges a pseudo-terminal's output with tcflush, which also
// drops bytes the far end has not read yet (such as the ACK that ends a read).
// A device that has gone has no queues left to purge.
bool SerialLine::Purge(unsigned flags) {
    if (flags & (PURGE_TXCLEAR | PURGE_TXABORT)) {
        DWORD errors = 0;
        COMSTAT status{};
        if (m_impl->ClearErrors(&errors, &status)) {
            m_impl->pendingErrors |= errors;
            if (status.cbOutQue == 0)
                flags &= ~static_cast<unsigned>(PURGE_TXCLEAR | PURGE_TXABORT);
        }
    }
    if (m_impl->gone)
        return false;
    if (flags == 0 || SerialCalls().purgeComm(m_impl->handle, flags))
        return true;
    m_impl->FailureIsGone();
    return false;
}

void SerialLine::ResetLineErrors() {
    DWORD errors = 0;
    m_impl->pendingErrors = 0;
    if (m_impl->handle != INVALID_HANDLE_VALUE)
        m_impl->ClearErrors(&errors, nullptr);
}

uint32_t SerialLine::TakeLineErrors() {
    DWORD errors = 0;
    if (m_impl->handle != INVALID_HANDLE_VALUE)
        m_impl->ClearErrors(&errors, nullptr);
    errors |= m_impl->pendingErrors;
    m_impl->pendingErrors = 0;
    return errors;
}

namespace {
// The reason of the last failed load or look-up, for LastError.
thread_local DWORD t_libraryError = 0;
// Said instead of the system's message when there is more to tell.
thread_local std::string t_libraryAdvice;

// The builds of this program, by the width of the libraries they load.
std::string BuildWidth(int width) {
    return width == 32 ? "32-bit (i686)" : width == 64 ? "64-bit (x86_64)" : "";
}

// A board's serial library often comes in one width only, and a process can
// load only its own: name the build of this program that can load it.
std::string WrongWidthAdvice(const std::string& name, const std::string& path) {
    // A bare name: the file the library search found.
    char found[MAX_PATH];
    DWORD n = SearchPathA(nullptr, path.c_str(), nullptr, MAX_PATH, found, nullptr);
    const int bits = LibraryFileWidth(n > 0 && n < MAX_PATH ? std::string(found) : path);
    std::string width = BuildWidth(bits);
    if (width.empty() || bits == kOwnLibraryWidth)
        return {};
    return name + " is a " + width + " library, which this " + BuildWidth(kOwnLibraryWidth) +
           " build of the program cannot load: use the " + width + " build";
}
} // namespace

void* DynamicLibrary::Load(const std::string& name) {
    if (name.empty()) {
        t_libraryError = ERROR_MOD_NOT_FOUND;
        t_libraryAdvice.clear();
        return nullptr;
    }
    // LoadLibrary wants backslashes in a path.
    std::string path = name;
    std::replace(path.begin(), path.end(), '/', '\\');
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module) {
        t_libraryError = GetLastError();
        t_libraryAdvice =
            t_libraryError == ERROR_BAD_EXE_FORMAT ? WrongWidthAdvice(name, path) : "";
    }
    return reinterpret_cast<void*>(module);
}

void* DynamicLibrary::Symbol(void* module, const char* name) {
    FARPROC entry = GetProcAddress(static_cast<HMODULE>(module), name);
    if (!entry) {
        t_libraryError = GetLastError();
        t_libraryAdvice.clear();
    }
    return reinterpret_cast<void*>(entry);
}

std::string DynamicLibrary::FileName(const std::string& stem) {
    return stem + ".dll";
}

std::string DynamicLibrary::LastError() {
    DWORD error = t_libraryError;
    std::string advice = std::move(t_libraryAdvice);
    t_libraryError = 0;
    t_libraryAdvice.clear();
    if (!error)
        return {};
    return advice.empty() ? platform::SystemErrorText(static_cast<int>(error)) : advice;
}

} // namespace zr
