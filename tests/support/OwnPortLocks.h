// The simulated board's ports are locked across processes, and the test
// programs run side by side: each test process keeps its port locks in a
// folder of its own (ZRSIM_CL_LOCK_DIR), which the programs it starts
// inherit. Included by every test file that opens the simulated board.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace zrtest {

class OwnPortLocks {
public:
    OwnPortLocks() {
#ifdef _WIN32
        const int pid = _getpid();
#else
        const int pid = static_cast<int>(getpid());
#endif
        std::error_code ec;
        m_dir =
            std::filesystem::temp_directory_path(ec) / ("zrsim-cl-locks-" + std::to_string(pid));
        std::filesystem::create_directories(m_dir, ec);
#ifdef _WIN32
        _putenv_s("ZRSIM_CL_LOCK_DIR", m_dir.string().c_str());
#else
        setenv("ZRSIM_CL_LOCK_DIR", m_dir.c_str(), 1);
#endif
    }
    ~OwnPortLocks() {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    OwnPortLocks(const OwnPortLocks&) = delete;
    OwnPortLocks& operator=(const OwnPortLocks&) = delete;

private:
    std::filesystem::path m_dir;
};

inline OwnPortLocks g_ownPortLocks;

} // namespace zrtest
