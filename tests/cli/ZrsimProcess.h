// zrsim, the simulated camera, as a child process behind a symbolic link.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace clitest {

class ZrsimProcess {
public:
    // Starts zrsim with the given options and waits until its device is there.
    ZrsimProcess(const std::string& linkPath, const std::vector<std::string>& options = {}) : m_link(linkPath) {
        int out[2];
        if (pipe(out) != 0)
            throw std::runtime_error("pipe");
        m_pid = fork();
        if (m_pid < 0)
            throw std::runtime_error("fork");
        if (m_pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            std::vector<std::string> args{ZRSIM_PATH, "--link", linkPath, "--exit-with-parent"};
            args.insert(args.end(), options.begin(), options.end());
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(ZRSIM_PATH, argv.data());
            _exit(127);
        }
        close(out[1]);
        // The device path is the first line; the link exists once it is printed.
        std::FILE* in = fdopen(out[0], "r");
        char line[256] = {};
        bool ready = std::fgets(line, sizeof line, in) != nullptr;
        std::fclose(in);
        if (!ready) {
            Stop();
            throw std::runtime_error("zrsim did not start");
        }
    }
    ~ZrsimProcess() { Stop(); }
    ZrsimProcess(const ZrsimProcess&) = delete;
    ZrsimProcess& operator=(const ZrsimProcess&) = delete;

    const std::string& Link() const { return m_link; }

private:
    void Stop() {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

    std::string m_link;
    pid_t m_pid = -1;
};

}  // namespace clitest
