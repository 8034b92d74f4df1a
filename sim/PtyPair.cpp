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
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0) {
        Fail("pseudo-terminal");
    }
    try {
        char name[128];
        if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
            ::ptsname_r(master_, name, sizeof name) != 0) {
            Fail("pseudo-terminal slave");
        }
        slavePath_ = name;
        keeper_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (keeper_ < 0) {
            Fail("open " + slavePath_);
        }
        termios tio{};
        if (::tcgetattr(keeper_, &tio) != 0) {
            Fail("tcgetattr " + slavePath_);
        }
        ::cfmakeraw(&tio);
        if (::tcsetattr(keeper_, TCSANOW, &tio) != 0) {
            Fail("tcsetattr " + slavePath_);
        }
    } catch (...) {
        if (keeper_ >= 0) {
            ::close(keeper_);
        }
        ::close(master_);
        throw;
    }
}

PtyPair::~PtyPair() {
    CloseMaster();
    ::close(keeper_);
}

void PtyPair::CloseMaster() {
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

} // namespace zrsim
