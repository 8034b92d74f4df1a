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
    RecordError = 5,   // the camera's work was done, but --log or --report could not be written
};

// A failure that ends the command with its exit status. The message is
// printed on stderr after the program's name, as every message of zrctl is
// (empty: nothing more to say).
class CliError : public std::runtime_error {
public:
    CliError(ExitCode code, const std::string& message)
        : std::runtime_error(message), m_code(code) {}
    ExitCode Code() const { return m_code; }

private:
    ExitCode m_code;
};

inline CliError UsageError(const std::string& message) {
    return {ExitCode::Usage, message};
}
// A file's trouble reads "FILE: TEXT".
inline CliError FileError(const std::string& path, const std::string& text) {
    return {ExitCode::FileError, path + ": " + text};
}
inline CliError FileError(const std::string& message) {
    return {ExitCode::FileError, message};
}
// Ctrl+C or SIGTERM stopped the command (exit status 128 + the signal).
CliError Interrupted();
inline CliError CameraError(const std::string& message) {
    return {ExitCode::CameraFailure, message};
}

} // namespace zrctl
