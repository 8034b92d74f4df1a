#include "platform/AppendFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace zr::platform {

struct AppendFile::Impl {
    int fd = -1;
    int error = 0;
    bool regular = false;
};

AppendFile::AppendFile() : m_impl(std::make_unique<Impl>()) {}

AppendFile::~AppendFile() {
    if (m_impl->fd >= 0)
        ::close(m_impl->fd);
}

bool AppendFile::Open(const std::string& path) {
    // O_NONBLOCK: a FIFO without a reader is ENXIO now rather than a wait
    // for one that may never come. Writes block again afterwards.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        m_impl->error = errno;
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        m_impl->error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        return false;
    }
    m_impl->fd = fd;
    m_impl->regular = S_ISREG(st.st_mode);
    return true;
}

bool AppendFile::CheckWritable() {
    // A write of nothing reaches the device (/dev/full says ENOSPC) but
    // leaves a file as it is; a file's disk is asked for its free space.
    if (::write(m_impl->fd, "", 0) < 0) {
        m_impl->error = errno;
        return false;
    }
    struct statvfs fs {};
    if (m_impl->regular && ::fstatvfs(m_impl->fd, &fs) == 0 && fs.f_blocks > 0 &&
        (geteuid() == 0 ? fs.f_bfree : fs.f_bavail) == 0) {
        m_impl->error = ENOSPC;
        return false;
    }
    return true;
}

bool AppendFile::Append(const std::string& text, bool (*giveUp)()) {
    if (!m_impl->regular) {
        // A pipe or socket whose reader stalls would hold the write for ever;
        // it is waited for in steps, so a stop request ends the wait.
        pollfd ready{m_impl->fd, POLLOUT, 0};
        while (::poll(&ready, 1, 100) == 0 || (ready.revents & POLLOUT) == 0) {
            if (ready.revents & (POLLERR | POLLHUP)) {
                m_impl->error = EPIPE;
                return false;
            }
            if (giveUp && giveUp()) {
                m_impl->error = EINTR;
                return false;
            }
        }
    }
    // A line the file size limit would cut is not begun: the file keeps
    // whole lines only.
    rlimit limit{};
    struct stat st {};
    if (m_impl->regular && ::getrlimit(RLIMIT_FSIZE, &limit) == 0 &&
        limit.rlim_cur != RLIM_INFINITY && ::fstat(m_impl->fd, &st) == 0 &&
        static_cast<rlim_t>(st.st_size) + text.size() > limit.rlim_cur) {
        m_impl->error = EFBIG;
        return false;
    }
    // A reader that went away is EPIPE here, not a SIGPIPE that would end
    // the program in the middle of the camera's exchange.
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    // One write holds the line. Should it fall short (the disk or the file
    // size limit reached), the rest is tried, which tells why it fails.
    std::size_t done = 0;
    int error = 0;
    while (done < text.size()) {
        ssize_t n = ::write(m_impl->fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (error != 0)
        m_impl->error = error;
    if (error == EPIPE) {
        const timespec none{};
        sigtimedwait(&pipeSignal, nullptr, &none); // the SIGPIPE the write raised
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return done == text.size();
}

bool AppendFile::Sync() {
    if (m_impl->regular && ::fsync(m_impl->fd) != 0) {
        m_impl->error = errno;
        return false;
    }
    return true;
}

std::string AppendFile::ErrorText() const {
    return std::strerror(m_impl->error);
}

std::string HostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || !name[0])
        return "?";
    return name;
}

std::string UserName() {
    passwd entry{};
    passwd* user = nullptr;
    char buffer[1024];
    if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &user) == 0 && user)
        return user->pw_name;
    return std::to_string(::geteuid());
}

} // namespace zr::platform
