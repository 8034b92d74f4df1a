// Runs a program as a child process and collects its output and exit status.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace clitest {

struct RunResult {
    int exitCode = -1; // -1: killed by a signal (or by the time limit)
    std::string out;
    std::string err;
};

struct RunOptions {
    std::map<std::string, std::string> env; // added to the child's environment
    std::optional<uid_t> runAsUser;         // drop to this user (and its group) first; needs root
    std::chrono::seconds timeLimit{30};
    // Once stderr contains this text, the child gets these signals in turn
    // (as a user pressing Ctrl+C, perhaps twice).
    std::string signalWhenErrContains;
    std::vector<int> signals;
    bool errOnTerminal = false; // stderr a pseudo-terminal, as a user's shell gives it
};

// In a forked child: becomes the program with these arguments (exit 127
// when it cannot).
[[noreturn]] inline void ExecProgram(const std::string& program,
                                     const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

inline RunResult Run(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options = {}) {
    int outPipe[2], errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    if (options.errOnTerminal) {
        close(errPipe[0]);
        errPipe[0] = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (errPipe[0] < 0 || grantpt(errPipe[0]) != 0 || unlockpt(errPipe[0]) != 0)
            throw std::runtime_error("pseudo-terminal");
    }
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork");
    if (pid == 0) {
        dup2(outPipe[1], 1);
        if (options.errOnTerminal) {
            int terminal = open(ptsname(errPipe[0]), O_RDWR | O_NOCTTY);
            if (terminal < 0)
                _exit(125);
            dup2(terminal, 2);
        } else {
            dup2(errPipe[1], 2);
        }
        int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, 0);
        for (const auto& [name, value] : options.env)
            setenv(name.c_str(), value.c_str(), 1);
        if (options.runAsUser) {
            gid_t gid = static_cast<gid_t>(*options.runAsUser);
            if (chdir("/") != 0 || setgroups(0, nullptr) != 0 || setgid(gid) != 0 ||
                setuid(*options.runAsUser) != 0)
                _exit(126);
        }
        ExecProgram(program, args);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    RunResult result;
    auto deadline = std::chrono::steady_clock::now() + options.timeLimit;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    bool killed = false;
    bool signalled = options.signals.empty();
    while (open > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 && !killed) {
            kill(pid, SIGKILL);
            killed = true;
        }
        if (poll(fds, 2, killed ? 1000 : static_cast<int>(left.count())) <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !fds[i].revents)
                continue;
            char buffer[4096];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
                if (!signalled &&
                    result.err.find(options.signalWhenErrContains) != std::string::npos) {
                    signalled = true;
                    for (int signal : options.signals) {
                        kill(pid, signal);
                        poll(nullptr, 0, 50);
                    }
                }
            } else { // a terminal whose last writer has gone reads as an error
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

#ifdef ZRCTL_PATH
// The zrctl under test.
inline RunResult Zrctl(const std::vector<std::string>& args, const RunOptions& options = {}) {
    return Run(ZRCTL_PATH, args, options);
}
#endif

} // namespace clitest
