// POSIX serial devices: termios, poll() and the kernel's error counters.
#include "PortList.h"
#include "SerialLine.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace zr {

struct SerialLine::Impl {
    int fd = -1;
    bool countersSupported = false; // a pseudo-terminal has none
    bool haveCounters = false;
    serial_icounter_struct counters{};
    // Right after a write, the answer has not come yet: a read then waits
    // first instead of trying, which saves a system call per answer.
    bool answerAwaited = false;
};

namespace {

bool ReadCounters(int fd, serial_icounter_struct& out) {
    serial_icounter_struct c{};
    if (ioctl(fd, TIOCGICOUNT, &c) != 0)
        return false;
    out = c;
    return true;
}

int RemainingMs(Clock::time_point deadline) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0)
        return 0;
    // Round up so a wait never ends a little before the deadline.
    return static_cast<int>(left + 1);
}

speed_t BaudConstant(int baud) {
    switch (baud) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
    case 460800:
        return B460800;
    case 921600:
        return B921600;
    default:
        return 0;
    }
}

tcflag_t DataBitsFlag(int bits) {
    switch (bits) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    case 8:
        return CS8;
    default:
        return 0;
    }
}

bool IsDeviceGone(int err) {
    return err == EIO || err == ENXIO || err == ENODEV || err == EPIPE;
}

} // namespace

SerialLine::SerialLine() : m_impl(std::make_unique<Impl>()) {}
SerialLine::~SerialLine() {
    Close();
}

// COM n is the n-th UART; COM 0 has no device.
std::string SerialLine::DefaultDevice(unsigned int port) {
    return port == 0 ? std::string() : DeviceDir() + "/ttyS" + std::to_string(port - 1);
}

bool SerialLine::Open(const std::string& device) {
    Close();
    m_openError = SerialOpenError::None;
    m_openErrno = 0;
    int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        m_openErrno = errno;
        m_openError = errno == ENOENT                       ? SerialOpenError::NotFound
                      : (errno == EACCES || errno == EPERM) ? SerialOpenError::PermissionDenied
                      : errno == EBUSY                      ? SerialOpenError::Busy
                                                            : SerialOpenError::Other;
        return false;
    }
    if (!isatty(fd)) {
        m_openErrno = ENOTTY;
        m_openError = SerialOpenError::NotATerminal;
        ::close(fd);
        return false;
    }
    // No sharing: an advisory lock between cooperating programs, plus the
    // terminal's own exclusive mode against everybody else.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_openErrno = errno;
        m_openError = SerialOpenError::Busy;
        ::close(fd);
        return false;
    }
    ioctl(fd, TIOCEXCL);
    m_impl->fd = fd;
    m_impl->countersSupported = true;
    m_impl->answerAwaited = false;
    ResetLineErrors();
    m_impl->countersSupported = m_impl->haveCounters;
    return true;
}

bool SerialLine::IsOpen() const {
    return m_impl->fd >= 0;
}

void SerialLine::Close() {
    if (m_impl->fd < 0)
        return;
    ioctl(m_impl->fd, TIOCNXCL);
    ::close(m_impl->fd); // also drops the advisory lock
    m_impl->fd = -1;
}

bool SerialLine::Configure(int baudRate, int dataBits, int stopBits, int parity) {
    int fd = m_impl->fd;
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        return false;
    speed_t speed = BaudConstant(baudRate);
    tcflag_t size = DataBitsFlag(dataBits);
    if (speed == 0 || size == 0 || stopBits == ONE5STOPBITS || parity > SPACEPARITY || parity < 0)
        return false;
    cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CMSPAR);
    tio.c_cflag |= size | CREAD | CLOCAL; // CLOCAL: modem-status lines ignored
    if (stopBits == TWOSTOPBITS)
        tio.c_cflag |= CSTOPB;
    if (parity != NOPARITY) {
        tio.c_cflag |= PARENB;
        if (parity == ODDPARITY || parity == MARKPARITY)
            tio.c_cflag |= PARODD;
        if (parity == MARKPARITY || parity == SPACEPARITY)
            tio.c_cflag |= CMSPAR;
        tio.c_iflag |= INPCK;
    }
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // VMIN 1 on the non-blocking descriptor: an empty queue reads as EAGAIN.
    // With VMIN 0 and VTIME 0 it would read as 0, which Read takes for a hang-up.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    if (tcsetattr(fd, TCSANOW, &tio) != 0)
        return false;
    // A pseudo-terminal has no modem lines: failing here is not an error.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIS, &lines);
    return true;
}

SerialIoResult SerialLine::Write(const uint8_t* bytes, std::size_t count,
                                 Clock::time_point deadline) {
    SerialIoResult r;
    int fd = m_impl->fd;
    m_impl->answerAwaited = true;
    while (r.count < count) {
        ssize_t n = ::write(fd, bytes + r.count, count - r.count);
        if (n > 0) {
            r.count += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            r.deviceLost = IsDeviceGone(errno);
            r.failed = !r.deviceLost;
            r.errors = CE_IOE; // the driver refused the bytes
            return r;
        }
        int wait = RemainingMs(deadline);
        if (wait == 0)
            return r;
        pollfd p{fd, POLLOUT, 0};
        int pr = ::poll(&p, 1, wait);
        if (pr > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(p.revents & POLLOUT)) {
            r.deviceLost = true;
            return r;
        }
    }
    return r;
}

SerialIoResult SerialLine::Read(uint8_t* buffer, std::size_t count, Clock::time_point deadline) {
    SerialIoResult r;
    int fd = m_impl->fd;
    if (std::exchange(m_impl->answerAwaited, false)) {
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, RemainingMs(deadline)); // what it found, the read below finds
    }
    while (r.count < count) {
        ssize_t n = ::read(fd, buffer + r.count, count - r.count);
        if (n > 0) {
            r.count += static_cast<std::size_t>(n);
            continue;
        }
        if (n == 0) { // end of file: the other side has gone
            r.deviceLost = true;
            return r;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN) {
            r.deviceLost = IsDeviceGone(errno);
            return r;
        }
        int wait = RemainingMs(deadline);
        if (wait == 0)
            return r;
        pollfd p{fd, POLLIN, 0};
        int pr = ::poll(&p, 1, wait);
        if (pr > 0 && !(p.revents & POLLIN) && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
            r.deviceLost = true;
            return r;
        }
    }
    return r;
}

bool SerialLine::Purge(unsigned flags) {
    bool rx = flags & (PURGE_RXCLEAR | PURGE_RXABORT);
    bool tx = flags & (PURGE_TXCLEAR | PURGE_TXABORT);
    int fd = m_impl->fd;
    bool ok = true;
    if (tx) {
        // Bytes a completed Write has handed over are on their way, as a
        // completed write on the original platform is: the output purge must
        // not take them back. Let the queue drain for a moment and discard
        // only what is left. An empty queue is not flushed at all: on a
        // pseudo-terminal (which reports no queue) TCOFLUSH also drops bytes
        // the other side has not read yet, such as the ACK that ends a read.
        auto until = Clock::now() + std::chrono::milliseconds(100);
        int queued = 0;
        bool known = false;
        while ((known = ioctl(fd, TIOCOUTQ, &queued) == 0) && queued > 0 && Clock::now() < until)
            ::poll(nullptr, 0, 1);
        if (!known || queued > 0)
            ok = tcflush(fd, TCOFLUSH) == 0;
    }
    if (rx)
        ok = tcflush(fd, TCIFLUSH) == 0 && ok;
    return ok;
}

void SerialLine::ResetLineErrors() {
    m_impl->haveCounters =
        m_impl->countersSupported && m_impl->fd >= 0 && ReadCounters(m_impl->fd, m_impl->counters);
}

uint32_t SerialLine::TakeLineErrors() {
    if (!m_impl->haveCounters)
        return 0;
    serial_icounter_struct now{};
    if (!ReadCounters(m_impl->fd, now))
        return 0;
    const serial_icounter_struct& before = m_impl->counters;
    uint32_t mask = 0;
    if (now.brk != before.brk)
        mask |= CE_BREAK;
    if (now.frame != before.frame)
        mask |= CE_FRAME;
    if (now.overrun != before.overrun)
        mask |= CE_OVERRUN;
    if (now.buf_overrun != before.buf_overrun)
        mask |= CE_RXOVER;
    if (now.parity != before.parity)
        mask |= CE_RXPARITY;
    m_impl->counters = now;
    return mask;
}

void* DynamicLibrary::Load(const std::string& name) {
    if (name.empty()) // dlopen("") would hand back the program itself
        return nullptr;
    return dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* DynamicLibrary::Symbol(void* module, const char* name) {
    return dlsym(module, name);
}

std::string DynamicLibrary::FileName(const std::string& stem) {
    return stem + ".so";
}

std::string DynamicLibrary::LastError() {
    const char* e = dlerror();
    return e ? e : "";
}

} // namespace zr
