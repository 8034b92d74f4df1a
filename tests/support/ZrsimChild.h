// zrsim, the simulated camera, as a child process of a test or the benchmark.
// It is up once it has printed its device path as the first line of its
// output: by then the device, and the --link if one was asked for, are there.
//
//   zrtest::ZrsimChild zrsim(ZRSIM_PATH, {"--baud", "9600", "--exit-with-parent"});
//   ASSERT_TRUE(zrsim.Started());
//   int fd = open(zrsim.DevicePath().c_str(), O_RDWR | O_NOCTTY);
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace zrtest {

class ZrsimChild {
public:
    // Starts program with exactly these arguments and reads the first line of its output.
    ZrsimChild(const std::string& program, const std::vector<std::string>& args) {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            std::perror(program.c_str());
            _exit(127);
        }
        close(out[1]);
        if (m_pid > 0)
            m_device = FirstLine(out[0]);
        close(out[0]);
    }
    ~ZrsimChild() { Stop(); }
    ZrsimChild(const ZrsimChild&) = delete;
    ZrsimChild& operator=(const ZrsimChild&) = delete;

    // Whether it announced a device; if not, it has ended or is about to.
    bool Started() const { return !m_device.empty(); }
    // The slave side of its pseudo-terminal, e.g. /dev/pts/5; empty if none was announced.
    const std::string& DevicePath() const { return m_device; }
    pid_t Pid() const { return m_pid; }

    // Sends SIGTERM and waits for the end; see Wait().
    int Stop() {
        if (m_pid > 0)
            kill(m_pid, SIGTERM);
        return Wait();
    }
    // Waits for the end: the exit status, 128 + the signal that ended it, or -1
    // when there is no child (any more).
    int Wait() {
        if (m_pid <= 0)
            return -1;
        int status = 0;
        const pid_t pid = m_pid;
        m_pid = -1;
        if (waitpid(pid, &status, 0) != pid)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    // Only a guard against hanging: a child that stays silent this long has failed.
    static constexpr int kGuardMs = 5000;

    static std::string FirstLine(int fd) {
        std::string line;
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            char c = 0;
            if (poll(&p, 1, kGuardMs) <= 0 || read(fd, &c, 1) != 1 || c == '\n')
                return line;
            line += c;
        }
    }

    pid_t m_pid = -1;
    std::string m_device;
};

} // namespace zrtest
