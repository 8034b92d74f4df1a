#pragma once

#include <stdexcept>
#include <string>

namespace zrctl {

// Exit status of zrctl.
enum class ExitCode : int {
    Ok = 0,
    CameraFailure = 1, // the camera or the channel to it failed; "ERROR - ..." is on stderr
    Usage = 2,         // unknown key, bad number, missing or conflicting option
    FileError = 3,     // a .zr file that cannot be read, written or used
    Differ = 4,        // verify, diff: the settings are not the same
};

// A failure that ends the command with its exit status. The message is
// printed on stderr exactly as held (empty: nothing more to say).
class CliError : public std::runtime_error {
public:
    CliError(ExitCode code, const std::string& message)
        : std::runtime_error(message), m_code(code) {}
    ExitCode Code() const { return m_code; }

private:
    ExitCode m_code;
};

// zrctl's own explanations carry the program's name; the camera program's
// own texts ("Unexpected file format." and the like) are used as they are.
inline CliError UsageError(const std::string& message) {
    return {ExitCode::Usage, "zrctl: " + message};
}
inline CliError FileError(const std::string& message) {
    return {ExitCode::FileError, "zrctl: " + message};
}
// Ctrl+C or SIGTERM stopped the command (exit status 128 + the signal).
CliError Interrupted();
inline CliError CameraError(const std::string& message) {
    return {ExitCode::CameraFailure, message.empty() ? message : "zrctl: " + message};
}

} // namespace zrctl
