#include "AdjustLog.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "CameraInfo.h"
#include "ParamTable.h"

namespace zr {
namespace {

constexpr const char* kLineEnd = "\r\n";

// The log file, open and held exclusively for as long as this object lives.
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
            ::close(m_fd);  // releases both locks
    }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }

private:
    int m_fd = -1;
};

// Writes all of `data` at `offset`; on failure errno tells why.
bool WriteAt(int fd, const std::string& data, off_t offset) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::pwrite(fd, data.data() + done, data.size() - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string BaseNameAfterBackslash(const std::string& path) {
    std::size_t slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::tm LocalNow() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

}  // namespace

const std::string AdjustLog::kHeader =
    "\x93\xFA\x8E\x9E,"                          // date-time
    "\x8B\x40\x8E\xED\x96\xBC,"                  // model name
    "\x83\x56\x83\x8A\x83\x41\x83\x8B\x4E\x6F\x2E,"  // serial No.
    "\x95\x57\x8F\x80\x8A\xB4\x93\x78";          // standard sensitivity

AdjustLog::AdjustLog(std::string path) : m_path(std::move(path)), m_clock(LocalNow) {}

void AdjustLog::SetClock(std::function<std::tm()> clock) { m_clock = std::move(clock); }

std::string AdjustLog::FormatDateTime(const std::tm& t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%4d.%2d.%2d %d:%d,", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                  t.tm_min);
    return buf;
}

AdjustLog::Outcome AdjustLog::Append(const Camera& camera, int serialDigits,
                                     const std::function<void(const UserMessage&)>& showMessage) const {
    LockedFile file(m_path);
    if (!file.IsOpen()) {
        std::string name = BaseNameAfterBackslash(m_path);
        showMessage({name + " is opend. Please close " + name, kCaption, MessageIcon::None});
        return {};
    }

    off_t end = ::lseek(file.Fd(), 0, SEEK_END);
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
    AppendLastSerialRegister(serial, camera.value(PI_SERIAL_FIRST + 3), serialDigits == kEightDigits);
    line += model + "," + serial + ",";

    camera.uploadParam(PI_ADJUST_GAIN);
    line += std::to_string(camera.value(PI_ADJUST_GAIN)) + "," + kLineEnd;

    Outcome outcome{false, model};
    if (end < 0 || !WriteAt(file.Fd(), line, end)) {
        std::string why = std::strerror(errno);
        if (end >= 0 && ::ftruncate(file.Fd(), end) != 0) {
            // the half line stays; the message below still tells the user
        }
        showMessage({m_path + " cannot be written: " + why + ".\nThe adjustment data of this camera are not logged.",
                     kCaption, MessageIcon::Error});
        return outcome;
    }
    outcome.written = true;
    return outcome;
}

}  // namespace zr
