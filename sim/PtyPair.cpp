/*
 * Creates the pseudo-terminal pair: opens the master, unlocks the slave and learns its name, then
 * opens the slave through the keeper descriptor to put it in raw mode. Any failing step closes
 * whatever is already open and rethrows. The keeper stays open until destruction, after the master
 * is closed.
 */
#include "PtyPair.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace zrsim {
namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

} // namespace

PtyPair::PtyPair() {
    // O_NOCTTY keeps the terminal from becoming this process's controlling terminal.
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_master < 0) {
        Fail("pseudo-terminal");
    }
    try {
        // ptsname_r reports failure when the name does not fit, and that ends construction.
        char name[128];
        if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0 ||
            ::ptsname_r(m_master, name, sizeof name) != 0) {
            Fail("pseudo-terminal slave");
        }
        m_slavePath = name;
        m_keeper = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_keeper < 0) {
            Fail("open " + m_slavePath);
        }
        termios tio{};
        if (::tcgetattr(m_keeper, &tio) != 0) {
            Fail("tcgetattr " + m_slavePath);
        }
        ::cfmakeraw(&tio);
        // The terminal keeps these settings, not the descriptor, so a later open of the slave
        // finds raw mode.
        if (::tcsetattr(m_keeper, TCSANOW, &tio) != 0) {
            Fail("tcsetattr " + m_slavePath);
        }
    } catch (...) {
        if (m_keeper >= 0) {
            ::close(m_keeper);
        }
        ::close(m_master);
        throw;
    }
}

PtyPair::~PtyPair() {
    CloseMaster();
    ::close(m_keeper);
}

// Running this twice is harmless, since the destructor calls it again.
void PtyPair::CloseMaster() {
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
    }
}

} // namespace zrsim
