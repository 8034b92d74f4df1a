/*
 * Reads the command line in two ways. EarlyAnswer looks for a version or help request, and
 * ParseCommandLine looks for the simulate flag and the document to open.
 */
#include "CommandLineInfo.h"

#include "ZrVersion.h"
#include "platform/Conventions.h"

namespace zr {

CommandLineInfo ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLineInfo info;
    // Index 0 is the program name. Only the first plain argument is kept, so "a.zr b.zr" gives
    // fileName "a.zr"; unknown dash options are skipped rather than taken as file names.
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

namespace {

bool AsksForHelp(const std::string& argument) {
    return argument == "--help" || argument == "-h" ||
           (platform::SlashQuestionAsksForHelp() && argument == "/?");
}

} // namespace

std::string EarlyAnswer(const std::vector<std::string>& arguments) {
    // Arguments are checked in order, so the first request decides: "--help --version" prints the
    // help.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--version")
            return VersionLine("zr-vt300dlc") + "\n";
        if (AsksForHelp(arguments[i]))
            return std::string("Usage: zr-vt300dlc [--simulate] [FILE.zr]\n"
                               "Controls a ZR-VT300DLC camera over its serial line.\n\n"
                               "  FILE.zr     settings to open at start and send to the camera\n"
                               "  --simulate  use the simulated camera\n"
                               "  --version   print the version and the platform, then exit\n"
                               "  -h, --help  print this help, then exit\n") +
                   (platform::SlashQuestionAsksForHelp() ? "  /?          the same\n" : "");
    }
    return {};
}

} // namespace zr
