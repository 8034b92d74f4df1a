// zrctl keep as a service runs it: a child process whose stderr lines are
// read as they come, signalled and waited for.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace clitest {

class KeeperProcess {
public:
    KeeperProcess(const std::string& program, const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& env = {}) {
        int err[2];
        if (pipe2(err, O_CLOEXEC) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(err[1], 2);
            int devNull = open("/dev/null", O_RDWR);
            dup2(devNull, 0);
            dup2(devNull, 1);
            for (const auto& [name, value] : env)
                setenv(name.c_str(), value.c_str(), 1);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(err[1]);
        m_err = err[0];
    }
    ~KeeperProcess() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            Wait();
        }
        if (m_err >= 0)
            close(m_err);
    }
    KeeperProcess(const KeeperProcess&) = delete;
    KeeperProcess& operator=(const KeeperProcess&) = delete;

    pid_t Pid() const { return m_pid; }

    // Reads stderr until `text` appears after what earlier waits consumed;
    // false when it did not within the time. What was read stays in Err().
    bool WaitFor(const std::string& text, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const std::size_t at = m_text.find(text, m_consumed);
            if (at != std::string::npos) {
                m_consumed = at + text.size();
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count())))
                return false;
        }
    }
    // Where stderr has got to, for WaitSince.
    std::size_t Mark() const { return m_text.size(); }
    // Reads stderr until `text` appears after `mark`, whatever came between.
    bool WaitSince(std::size_t mark, const std::string& text, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (m_text.find(text, mark) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count())))
                return false;
        }
        return true;
    }
    // What stderr said after the last text waited for, read for `quiet`.
    std::string Unconsumed(std::chrono::milliseconds quiet) {
        const auto deadline = std::chrono::steady_clock::now() + quiet;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count())))
                break;
        }
        return m_text.substr(m_consumed);
    }
    const std::string& Err() const { return m_text; }

    void Signal(int signal) const { kill(m_pid, signal); }

    // The exit status (-1: killed by a signal); reads stderr to its end.
    int Wait() {
        while (ReadSome(10000)) {
        }
        int status = 0;
        if (m_pid <= 0 || waitpid(m_pid, &status, 0) != m_pid)
            return -1;
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    bool ReadSome(int timeoutMs) {
        if (m_err < 0)
            return false;
        pollfd p{m_err, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = read(m_err, buffer, sizeof buffer);
        if (n <= 0) {
            close(m_err);
            m_err = -1;
            return false;
        }
        m_text.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t m_pid = -1;
    int m_err = -1;
    std::string m_text;
    std::size_t m_consumed = 0;
};

} // namespace clitest
