#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace zr::platform {

// A file opened and held exclusively for as long as this object lives: while
// it is held, no other program opens it for writing.
class LockedFile {
public:
    explicit LockedFile(const std::string& path);
    ~LockedFile();
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    bool IsOpen() const;
    std::int64_t End() const;
    // Writes all of `data` at `offset`; on failure ErrorText tells why.
    bool WriteAt(const std::string& data, std::int64_t offset);
    void Truncate(std::int64_t size);
    std::string ErrorText() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace zr::platform
