#include "CommandLineInfo.h"

namespace zr {

CommandLineInfo ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLineInfo info;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--simulate")
            info.simulate = true;
        else if (argument.starts_with('-'))
            continue;
        else if (info.fileName.empty())
            info.fileName = argument;
    }
    return info;
}

} // namespace zr
