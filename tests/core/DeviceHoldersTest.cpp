// Who holds a serial device: from a /proc tree and lock folder of the test's
// own, and for real, a child process holding a pseudo-terminal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "CameraComm.h"
#include "DeviceHolders.h"
#include "DeviceOpenAdvice.h"
#include "TempDir.h"

namespace zr {
// Google Test finds this printer by argument-dependent lookup, so it has to sit in namespace zr;
// failed comparisons then show each holder as "name (pid)" rather than raw bytes.
void PrintTo(const DeviceHolder& h, std::ostream* os) {
    *os << h.name << " (" << h.pid << ")";
}
} // namespace zr

namespace {

namespace fs = std::filesystem;

using zrtest::TempDir;

// Parent folders are created first, so a fake /proc entry or lock file can be written at any depth
// in one call; an existing file is overwritten.
void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// "1: FLOCK  ADVISORY  WRITE 123 08:01:4711 0 EOF" for a file's inode.
std::string LockLine(const fs::path& file, const std::string& pid,
                     const std::string& kind = "FLOCK") {
    struct stat st {};
    stat(file.c_str(), &st);
    char where[64];
    // Major and minor are printed in hex and the inode in decimal, the layout /proc/locks uses;
    // for example, device 8,1 and inode 4711 give "08:01:4711".
    std::snprintf(where, sizeof where, "%02x:%02x:%lu", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long>(st.st_ino));
    return "1: " + kind + "  ADVISORY  WRITE " + pid + " " + where + " 0 EOF\n";
}

TEST(DeviceHolders, TheLockersOrElseTheProcessesWithTheDeviceOpen) {
    TempDir tmp{"holders-test"};
    const fs::path dev = tmp.Path() / "dev" / "ttyFAKE0";
    const fs::path other = tmp.Path() / "dev" / "ttyFAKE1";
    Write(dev, "");
    Write(other, "");
    const fs::path proc = tmp.Path() / "proc";
    const fs::path lockDir = tmp.Path() / "lock";
    Write(proc / "123" / "comm", "minicom\n");
    Write(proc / "300" / "comm", "waiter\n");
    Write(proc / "301" / "comm", "elsewhere\n");
    Write(proc / "789" / "comm", "cu\n");
    Write(proc / "456" / "comm", "screen\n");
    Write(proc / "457" / "comm", "other\n");
    fs::create_directories(proc / "456" / "fd");
    fs::create_directories(proc / "457" / "fd");
    fs::create_directory_symlink(proc / "456", proc / "self");
    fs::create_symlink(dev, proc / "456" / "fd" / "3");
    fs::create_symlink(other, proc / "457" / "fd" / "0");
    // The holders are looked up under the test's own proc folder and one lock folder, never the
    // real ones.
    const zr::DeviceHolderSources sources{proc.string(), {lockDir.string()}};

    struct Case {
        const char* what;
        std::string locks;
        std::string lockFile; // the contents of LCK..ttyFAKE0, if any
        std::vector<zr::DeviceHolder> expected;
    } cases[] = {
        {"flock and a UUCP lock file",
         "1: -> FLOCK  ADVISORY  WRITE 300 00:00:0 0 EOF\n" + LockLine(other, "301") +
             LockLine(dev, "123") + LockLine(dev, "-1", "OFDLCK"),
         "       789\n",
         {{123, "minicom"}, {789, "cu"}}},
        {"fcntl lock of a process without a name", LockLine(dev, "124", "POSIX"), "", {{124, ""}}},
        {"a stale lock file and no lock: who has it open",
         LockLine(other, "301"),
         "999\n",
         {{456, "screen"}}},
    };
    // Each case rewrites proc/locks and first removes the lock file, so a lock file left by an
    // earlier case cannot leak into a case that has none. Case one expects 123 from its own flock
    // line and 789 from the lock file. It leaves out waiter 300 on the "->" line, 301 holding the
    // other device and the OFDLCK line's pid -1. Case two's 124 has no comm file, so its name is
    // empty. In case three, 999 has no proc entry, so the open descriptors decide: only 456's fd 3
    // points at the device.
    for (const Case& c : cases) {
        Write(proc / "locks", c.locks);
        fs::remove(lockDir / "LCK..ttyFAKE0");
        if (!c.lockFile.empty())
            Write(lockDir / "LCK..ttyFAKE0", c.lockFile);
        EXPECT_EQ(zr::FindDeviceHolders(dev.string(), sources), c.expected) << c.what;
    }
    // A device path that does not exist yields no holders.
    EXPECT_TRUE(zr::FindDeviceHolders((tmp.Path() / "missing").string(), sources).empty());
}

TEST(DeviceHolders, TheBusyTextNamesThemOrSaysNoneWasFound) {
    struct Case {
        std::vector<zr::DeviceHolder> holders;
        std::string text;
    } cases[] = {
        {{{4711, "zr-vt300dlc"}}, "/dev/ttyUSB0 is in use by zr-vt300dlc (process 4711)."},
        {{{12, "minicom"}, {13, ""}, {14, "cu"}},
         "/dev/ttyUSB0 is in use by minicom (process 12), process 13 and cu (process 14)."},
        {{},
         "/dev/ttyUSB0 is in use by another program; which one could not be found (it may belong "
         "to another "
         "user)."},
    };
    // The names are joined with commas and a final "and", and a holder without a name is shown as
    // "process N".
    for (const Case& c : cases)
        EXPECT_EQ(zr::DeviceBusyText("/dev/ttyUSB0", c.holders), c.text);
}

// A child that opens a file, optionally locks it, names itself and waits.
class HolderChild {
public:
    // The child sets its command name with PR_SET_NAME, which is what FindDeviceHolders later
    // reports. It writes one byte to the pipe only after the open, and the lock when one is asked
    // for, have succeeded. It then sleeps in pause() until it is killed.
    HolderChild(const std::string& path, bool lock) {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
            if (fd < 0 || (lock && flock(fd, LOCK_EX | LOCK_NB) != 0))
                _exit(1);
            prctl(PR_SET_NAME, "zr-holder");
            char c = 1;
            if (write(ready[1], &c, 1) != 1)
                _exit(1);
            pause();
            _exit(0);
        }
        // The parent must close its own write end. Otherwise, if the child exits early, read would
        // never see end of file and would block instead of returning 0 and leaving m_ready false.
        close(ready[1]);
        char c = 0;
        m_ready = read(ready[0], &c, 1) == 1;
        close(ready[0]);
    }
    // SIGKILL ends pause(), and waitpid reaps the child so no zombie outlives the object.
    ~HolderChild() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool Ready() const { return m_ready; }
    int Pid() const { return m_pid; }

private:
    // This stays -1 when pipe fails and becomes -1 when fork fails, so the destructor then signals
    // nothing.
    pid_t m_pid = -1;
    bool m_ready = false;
};

TEST(DeviceHolders, AChildHoldingAPseudoTerminalIsNamed) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string slave = ptsname(master);
    {
        // The child holds the slave side both open and flock-locked, so a second opener is
        // refused.
        HolderChild child(slave, true);
        ASSERT_TRUE(child.Ready());
        const std::vector<zr::DeviceHolder> expected{{child.Pid(), "zr-holder"}};
        EXPECT_EQ(zr::FindDeviceHolders(slave), expected);
        CCameraComm comm;
        // A device held by another process makes OpenDevice return -4. The advice built from the
        // stored error then names the holder.
        EXPECT_EQ(comm.OpenDevice(slave, 9600, 8, 0, 0), -4);
        EXPECT_EQ(zr::DeviceOpenAdvice(slave, comm.LastOpenError(), comm.LastOpenErrno()),
                  slave + " is in use by zr-holder (process " + std::to_string(child.Pid()) + ").");
    }
    // The master is closed only after the child at the end of the block has been killed and
    // reaped.
    close(master);

    // Open without a lock: found among the open files.
    TempDir tmp{"holders-test"};
    const fs::path file = tmp.Path() / "device";
    Write(file, "");
    HolderChild child(file.string(), false);
    ASSERT_TRUE(child.Ready());
    const std::vector<zr::DeviceHolder> expected{{child.Pid(), "zr-holder"}};
    EXPECT_EQ(zr::FindDeviceHolders(file.string()), expected);
}

} // namespace
