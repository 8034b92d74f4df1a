// zrsim, the simulated camera, as a child process behind a symbolic link
// (ZrsimChild.h in tests/support).
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "ZrsimChild.h"

namespace clitest {

class ZrsimProcess : public zrtest::ZrsimChild {
public:
    // Starts zrsim with the given options and waits until its device is there.
    explicit ZrsimProcess(const std::string& linkPath, const std::vector<std::string>& options = {})
        : ZrsimChild(ZRSIM_PATH, Arguments(linkPath, options)) {
        if (!Started())
            throw std::runtime_error("zrsim did not start");
    }

private:
    static std::vector<std::string> Arguments(const std::string& linkPath,
                                              const std::vector<std::string>& options) {
        std::vector<std::string> args{"--link", linkPath, "--exit-with-parent"};
        args.insert(args.end(), options.begin(), options.end());
        return args;
    }
};

} // namespace clitest
