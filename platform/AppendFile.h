#pragma once

#include <memory>
#include <string>

namespace zr::platform {

// A file that lines are appended to, each with one write: several programs
// (or threads) appending to one file never mix their lines. Opening never
// waits: a pipe without a reader fails at once. Errors are the system's
// texts ("No space left on device").
class AppendFile {
public:
    AppendFile();
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Opens (creating it) for appending; false with ErrorText on failure.
    bool Open(const std::string& path);
    // Finds a target that takes no bytes (a full disk, /dev/full) without
    // writing any.
    bool CheckWritable();
    // Writes the whole text with one write. A pipe whose reader does not
    // keep up is waited for until `giveUp` says so (then false).
    bool Append(const std::string& text, bool (*giveUp)());
    // Flushes what was written to the disk.
    bool Sync();
    std::string ErrorText() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// This computer's name and the user running the program, as the system
// names them ("?" when it does not).
std::string HostName();
std::string UserName();

} // namespace zr::platform
