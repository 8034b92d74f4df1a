#include "platform/LockedFile.h"

#include "platform/DeviceAdvice.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zr::platform {

// Both lock kinds are taken: programs that keep a file open for editing use
// one or the other.
struct LockedFile::Impl {
    int fd = -1;
    int error = 0;
};

LockedFile::LockedFile(const std::string& path) : m_impl(std::make_unique<Impl>()) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fcntl(fd, F_SETLK, &whole) != 0) {
        ::close(fd);
        return;
    }
    m_impl->fd = fd;
}

LockedFile::~LockedFile() {
    if (m_impl->fd >= 0)
        ::close(m_impl->fd); // releases both locks
}

bool LockedFile::IsOpen() const {
    return m_impl->fd >= 0;
}

std::int64_t LockedFile::End() const {
    return ::lseek(m_impl->fd, 0, SEEK_END);
}

bool LockedFile::WriteAt(const std::string& data, std::int64_t offset) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::pwrite(m_impl->fd, data.data() + done, data.size() - done,
                             static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_impl->error = n == 0 ? EIO : errno;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void LockedFile::Truncate(std::int64_t size) {
    if (::ftruncate(m_impl->fd, static_cast<off_t>(size)) != 0) {
        // the half line stays; the caller's message still tells the user
    }
}

std::string LockedFile::ErrorText() const {
    return SystemErrorText(m_impl->error);
}

} // namespace zr::platform
