/*
 * Holds a file open for both reading and writing, without sharing, and creates it when it is
 * missing. It reports the file's end and writes or cuts the file at given offsets. The
 * constructor's handle decides IsOpen, and the other methods expect an open handle. Failures keep
 * GetLastError's code, which ErrorText turns into words.
 */
#include "platform/LockedFile.h"

// Before <windows.h>, whose macros share names with the serial line's.
#include "platform/DeviceAdvice.h"

#include <windows.h>

#include "Utf.h"

namespace zr::platform {

// Opened without sharing: while the file is held, no other program opens it.
struct LockedFile::Impl {
    HANDLE handle = INVALID_HANDLE_VALUE;
    unsigned long error = 0;

    // Records the thread's last error and returns false, so a failing call can be returned in one
    // line.
    bool Fail() {
        error = ::GetLastError();
        return false;
    }
};

LockedFile::LockedFile(const std::string& path) : m_impl(std::make_unique<Impl>()) {
    m_impl->handle = ::CreateFileW(win32::Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                   nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

LockedFile::~LockedFile() {
    if (IsOpen())
        ::CloseHandle(m_impl->handle);
}

bool LockedFile::IsOpen() const {
    return m_impl->handle != INVALID_HANDLE_VALUE;
}

std::int64_t LockedFile::End() const {
    LARGE_INTEGER size{};
    // -1 signals that the size could not be read.
    return ::GetFileSizeEx(m_impl->handle, &size) ? size.QuadPart : -1;
}

bool LockedFile::WriteAt(const std::string& data, std::int64_t offset) {
    LARGE_INTEGER at{};
    at.QuadPart = offset;
    // The file pointer is moved before each write, so the write starts at the offset asked for.
    if (!::SetFilePointerEx(m_impl->handle, at, nullptr, FILE_BEGIN))
        return m_impl->Fail();
    DWORD written = 0;
    // A partial write counts as a failure too.
    if (!::WriteFile(m_impl->handle, data.data(), static_cast<DWORD>(data.size()), &written,
                     nullptr) ||
        written != data.size())
        return m_impl->Fail();
    return true;
}

void LockedFile::Truncate(std::int64_t size) {
    LARGE_INTEGER at{};
    at.QuadPart = size;
    // SetEndOfFile cuts the file at the current pointer, which is why the pointer is moved to size
    // first. A failure of either call is not reported.
    if (::SetFilePointerEx(m_impl->handle, at, nullptr, FILE_BEGIN))
        ::SetEndOfFile(m_impl->handle);
}

std::string LockedFile::ErrorText() const {
    return SystemErrorText(static_cast<int>(m_impl->error));
}

} // namespace zr::platform
