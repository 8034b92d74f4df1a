#include "AdjustLog.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "CameraInfo.h"
#include "ParamTable.h"

namespace zr {
namespace {

constexpr const char* kLineEnd = "\r\n";

// The log file, open and held exclusively for as long as this object lives.
#ifdef _WIN32
std::wstring Wide(const std::string& utf8) {
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring wide(n > 0 ? static_cast<std::size_t>(n) : 1u, L'\0');
    if (n > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), n);
    wide.resize(wcslen(wide.c_str()));
    return wide;
}

// Opened without sharing: while the log is held, no other program opens it.
class LockedFile {
public:
    explicit LockedFile(const std::string& path) {
        m_handle = ::CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    ~LockedFile() {
        if (IsOpen())
            ::CloseHandle(m_handle);
    }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
    std::int64_t End() const {
        LARGE_INTEGER size{};
        return ::GetFileSizeEx(m_handle, &size) ? size.QuadPart : -1;
    }
    bool WriteAt(const std::string& data, std::int64_t offset) {
        LARGE_INTEGER at{};
        at.QuadPart = offset;
        if (!::SetFilePointerEx(m_handle, at, nullptr, FILE_BEGIN))
            return Fail();
        DWORD written = 0;
        if (!::WriteFile(m_handle, data.data(), static_cast<DWORD>(data.size()), &written,
                         nullptr) ||
            written != data.size())
            return Fail();
        return true;
    }
    void Truncate(std::int64_t size) {
        LARGE_INTEGER at{};
        at.QuadPart = size;
        if (::SetFilePointerEx(m_handle, at, nullptr, FILE_BEGIN))
            ::SetEndOfFile(m_handle);
    }
    std::string ErrorText() const { return "system error " + std::to_string(m_error); }

private:
    bool Fail() {
        m_error = ::GetLastError();
        return false;
    }
    HANDLE m_handle = INVALID_HANDLE_VALUE;
    unsigned long m_error = 0;
};

std::tm LocalNow() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_s(&local, &t);
    return local;
}
#else
// Both lock kinds are taken: programs that keep a file open for editing use
// one or the other.
class LockedFile {
public:
    explicit LockedFile(const std::string& path) {
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (m_fd < 0)
            return;
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0 || ::fcntl(m_fd, F_SETLK, &whole) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~LockedFile() {
        if (m_fd >= 0)
            ::close(m_fd); // releases both locks
    }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    std::int64_t End() const { return ::lseek(m_fd, 0, SEEK_END); }

    // Writes all of `data` at `offset`; on failure ErrorText tells why.
    bool WriteAt(const std::string& data, std::int64_t offset) {
        std::size_t done = 0;
        while (done < data.size()) {
            ssize_t n = ::pwrite(m_fd, data.data() + done, data.size() - done,
                                 static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                m_error = n == 0 ? EIO : errno;
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    void Truncate(std::int64_t size) {
        if (::ftruncate(m_fd, static_cast<off_t>(size)) != 0) {
            // the half line stays; the caller's message still tells the user
        }
    }
    std::string ErrorText() const { return std::strerror(m_error); }

private:
    int m_fd = -1;
    int m_error = 0;
};

std::tm LocalNow() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}
#endif

std::string BaseNameAfterBackslash(const std::string& path) {
    std::size_t slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

const std::string AdjustLog::kHeader = "\x93\xFA\x8E\x9E,"                             // date-time
                                       "\x8B\x40\x8E\xED\x96\xBC,"                     // model name
                                       "\x83\x56\x83\x8A\x83\x41\x83\x8B\x4E\x6F\x2E," // serial No.
                                       "\x95\x57\x8F\x80\x8A\xB4\x93\x78"; // standard sensitivity

AdjustLog::AdjustLog(std::string path) : m_path(std::move(path)), m_clock(LocalNow) {}

void AdjustLog::SetClock(std::function<std::tm()> clock) {
    m_clock = std::move(clock);
}

std::string AdjustLog::FormatDateTime(const std::tm& t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%4d.%2d.%2d %d:%d,", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min);
    return buf;
}

AdjustLog::Outcome
AdjustLog::Append(const Camera& camera, int serialDigits,
                  const std::function<void(const UserMessage&)>& showMessage) const {
    LockedFile file(m_path);
    if (!file.IsOpen()) {
        std::string name = BaseNameAfterBackslash(m_path);
        showMessage({name + " is opend. Please close " + name, kCaption, MessageIcon::None});
        return {};
    }

    const std::int64_t end = file.End();
    std::string line;
    if (end == 0)
        line = kHeader + kLineEnd;
    line += FormatDateTime(m_clock());

    std::string model;
    for (int param = PI_MODEL_FIRST; param < PI_MODEL_FIRST + 8; ++param) {
        camera.uploadParam(param);
        if (!AppendNameRegister(model, camera.value(param)))
            break;
    }
    std::string serial;
    for (int param = PI_SERIAL_FIRST; param < PI_SERIAL_FIRST + 3; ++param) {
        camera.uploadParam(param);
        AppendSerialRegister(serial, camera.value(param));
    }
    camera.uploadParam(PI_SERIAL_FIRST + 3);
    AppendLastSerialRegister(serial, camera.value(PI_SERIAL_FIRST + 3),
                             serialDigits == kEightDigits);
    line += model + "," + serial + ",";

    camera.uploadParam(PI_ADJUST_GAIN);
    line += std::to_string(camera.value(PI_ADJUST_GAIN)) + "," + kLineEnd;

    Outcome outcome{false, model};
    if (end < 0 || !file.WriteAt(line, end)) {
        const std::string why = file.ErrorText();
        if (end >= 0)
            file.Truncate(end);
        showMessage({m_path + " cannot be written: " + why +
                         ".\nThe adjustment data of this camera are not logged.",
                     kCaption, MessageIcon::Error});
        return outcome;
    }
    outcome.written = true;
    return outcome;
}

} // namespace zr
